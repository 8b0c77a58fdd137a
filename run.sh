#!/usr/bin/env bash
# Installs what is missing, builds, installs the program into its store folder and starts it there.
# The store folder (default store/ at the checkout root, or the folder named by QM_STORE) holds the
# user's data; no build or clean of build/ touches it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
store="${QM_STORE:-$PWD/store}"
mkdir -p "$store"
# The program is replaced whenever the build changed it (an unchanged one keeps a setcap right).
if ! cmp -s build/bin/vaccinestore "$store/vaccinestore"; then
  install -m 755 build/bin/vaccinestore "$store/.vaccinestore.new"
  mv -f "$store/.vaccinestore.new" "$store/vaccinestore"
fi
# Vaccine types, skins and the web root's picture may be changed by the program or the user:
# copied only when missing.
(cd assets && find . -type f -print0) | while IFS= read -r -d '' f; do
  if [ ! -e "$store/$f" ]; then
    mkdir -p "$(dirname "$store/$f")"
    cp -p "assets/$f" "$store/$f"
  fi
done
exec "$store/vaccinestore" "$@"
