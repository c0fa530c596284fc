#!/usr/bin/env bash
# The portable code builds for every back end: no file under platform/core/,
# include/daycount/, winkit/ or app/ includes an operating system's header or
# names what only the host has (its path and name limits, its sleeping and
# clock calls).  Those belong to a back end (platform/posix/), reached through
# platform/core/backend.h.
#
#   .ci/portable_code.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

headers='unistd\.h|fcntl\.h|sys/[a-z_/]+\.h|termios\.h|dirent\.h|signal\.h|csignal|poll\.h|strings\.h|ctime|time\.h|pwd\.h|grp\.h|dlfcn\.h|pthread\.h'
names='PATH_MAX|NAME_MAX|nanosleep|localtime_r|clock_gettime'

found=$(grep -rnE "#[[:space:]]*include[[:space:]]*<($headers)>|\\b($names)\\b" \
    platform/core include/daycount winkit app || true)
if [[ -n $found ]]; then
    echo "portable code reaches the operating system:" >&2
    echo "$found" >&2
    exit 1
fi
echo "ok   platform/core, include/daycount, winkit and app: no operating-system header or name"
