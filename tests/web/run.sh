#!/usr/bin/env bash
# The web build's tests: builds the site and the WebAssembly headless program (web preset),
# installs playwright-core (no browser download: the tests drive Debian's chromium), then runs
#   site.test.js         every file of the site compressed under budget, the site in one folder
#   determinism.test.js  level 1 under the autoplay: the same state hashes under Node.js
#                        and natively
#   browser.test.js      headless Chromium on a phone-sized touch screen
#   comforts.test.js     the installable page: slow-line progress, manifest, offline play,
#                        the keyboard in the menus, pause on a lost focus, full screen
# The native program compared with is $TRINCHERA_NATIVE, by default the release build's
# build/release/trinchera (bash scripts/build.sh release builds it).
# Exits non-zero when anything fails.   bash tests/web/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

native="${TRINCHERA_NATIVE:-$PWD/build/release/trinchera}"
if [[ ! -x $native ]]; then
  echo "web tests: no native program at $native; build it first (bash scripts/build.sh release)" \
       "or set TRINCHERA_NATIVE to one" >&2
  exit 2
fi

bash scripts/web.sh build

echo "== playwright-core"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

echo "== web tests"
export TRINCHERA_NATIVE="$native"
export TRINCHERA_NODE_PROGRAM="$PWD/build/web/trinchera.js"
export TRINCHERA_SITE="$PWD/build/web/site"
node --test tests/web/site.test.js tests/web/determinism.test.js tests/web/browser.test.js tests/web/comforts.test.js
