# The scale workload's figures, the same for both Godot peers (scale.gd, a node and a script per
# object; scale_fast.gd, one manager over arrays) and for the engine's own benchmark
# (bench/scale_level.cpp).
extends Reference

const FIRST_X = -31.0
const SPACING = 1.0
# Enemies arrive over the first SPAWN_FRAMES frames, so that their shots do not all leave in
# the same frame; measuring starts WARMUP_FRAMES later, once the shots in flight have settled.
const SPAWN_FRAMES = 120
const WARMUP_FRAMES = 330

# Family members in the same turn order as the engine's benchmark: walk distance, walk step,
# cooldown and shot (an index into SHOTS); cannons do not walk and aim their barrel.
const FAMILIES = [
	[20.0, 0.1, 2.0, 0], [25.0, 0.1, 2.0, 0], [30.0, 0.1, 2.0, 0],
	[30.0, 0.1, 2.0, 0], [30.0, 0.1, 2.0, 0], [30.0, 0.1, 2.0, 0],
	[20.0, 0.3, 2.0, 1], [20.0, 0.3, 1.0, 1], [20.0, 0.3, 2.0, 1],
	[20.0, 0.3, 2.0, 1], [20.0, 0.3, 2.0, 1], [20.0, 0.3, 2.0, 1],
	[20.0, 0.3, 2.0, 1], [20.0, 0.3, 2.0, 1], [20.0, 0.3, 2.0, 1],
	[-1.0, 0.0, 2.0, 1], [-1.0, 0.0, 2.0, 1], [-1.0, 0.0, 2.0, 1],
]
# The first six members are animated soldiers.
const ANIMATED_MEMBERS = 6
const SHOTS = ["infierno", "foton"]
const SHOT_SPEED = [7.0, 8.0]
const SHOT_LIFETIME = [5.0, 4.5]

const LAYER_PLAYER = 4
const LAYER_ENEMY = 8
const LAYER_PLAYER_SHOT = 16
const LAYER_ENEMY_SHOT = 32
