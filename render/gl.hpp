#pragma once
// OpenGL ES 3.0 only, so WebGL2 runs the same code. Include this, never a desktop GL header.
#include <GLES3/gl3.h>
