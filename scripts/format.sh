#!/usr/bin/env bash
# Formats the project's C++ sources with the root .clang-format, or, with --check, lists the
# files out of format and fails (the test command runs the check).
#   bash scripts/format.sh           rewrite every file in place
#   bash scripts/format.sh --check   change nothing; exit 1 if any file is out of format
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (bash scripts/setup.sh installs it)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' 2>/dev/null || find app backends bench game platform render audio tests -name '*.[ch]pp')
if [[ ${1:-} == --check ]]; then
  # One run over every file; its complaints name each file out of format.
  mapfile -t bad < <(clang-format --dry-run -Werror "${files[@]}" 2>&1 |
                     sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format.*/\1/p' | sort -u)
  if ((${#bad[@]})); then
    printf 'format: %s is out of format\n' "${bad[@]}" >&2
    echo "format: run 'bash scripts/format.sh' to format them" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files in format"
else
  clang-format -i "${files[@]}"
fi
