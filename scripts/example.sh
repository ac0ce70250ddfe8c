#!/usr/bin/env bash
# Set-up and demonstration: installs what is missing, builds, and simulates
# the README's first run on the example panel into build/example-output/. Run
# as root, it installs the program as /usr/local/bin/vorlan2, so that a new
# shell finds it on PATH; run as another user, it says how to install it
# under the home directory instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVORLAN2_TESTS=OFF
program="$root/build/vorlan2"
if [ "$(id -u)" -eq 0 ]; then
  cmake --install "$root/build" --prefix /usr/local
  program=/usr/local/bin/vorlan2
fi
out="$root/build/example-output"
mkdir -p "$out"
cd "$root"
"$program" -h examples/example.haps -l examples/example.legend -m examples/example.map \
  -o "$out/example" -n 1000 1000 -dl 1500000 1 1.5 2.25 -t examples/example.tags \
  -output_snp_summary -nrs
echo "output files are in $out"
if [ "$(id -u)" -ne 0 ]; then
  cat <<END
vorlan2 is built as $program; it is not installed, as that needs root.
To run it as vorlan2 from any directory, install it under your home directory
and put that on PATH:
  cmake --install $root/build --prefix ~/.local
  export PATH=~/.local/bin:\$PATH
END
fi
