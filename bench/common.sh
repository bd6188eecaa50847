# Shared by the bench scripts (sourced).

# A process and all its descendants, one pid a line.
tree_pids() {
    local frontier=$1 next
    echo "$1"
    while [ -n "$frontier" ]; do
        # A process that has just ended has no tasks left to list.
        next=$(for p in $frontier; do cat /proc/$p/task/*/children 2>/dev/null || true; done | tr '\n' ' ')
        for p in $next; do echo "$p"; done
        frontier=$next
    done
}

# Sum of the resident memory of a process and all its descendants, in kB.
tree_rss() {
    for p in $(tree_pids "$1"); do awk '/^VmRSS/ {print $2}' /proc/$p/status 2>/dev/null || true; done |
        awk '{s += $1} END {print s + 0}'
}

# The largest peak resident memory (VmHWM) of any one process of the tree, in
# kB. `lanqi-cli render` runs the render in a copy of itself that the system,
# not the command, takes back, so /usr/bin/time does not see it.
tree_max_hwm() {
    for p in $(tree_pids "$1"); do awk '/^VmHWM/ {print $2}' /proc/$p/status 2>/dev/null || true; done |
        awk '$1 > m {m = $1} END {print m + 0}'
}

# Sum of the proportional set size of a process and all its descendants, in
# kB: pages shared between them (the browser engine's library, mapped by every
# helper process) count once in all, not once per process.
tree_pss() {
    for p in $(tree_pids "$1"); do awk '/^Pss:/ {print $2}' /proc/$p/smaps_rollup 2>/dev/null || true; done |
        awk '{s += $1} END {print s + 0}'
}

# Waits (at most 10 s) until no process is left whose command line matches
# one of the given patterns (extended regular expressions). Programs go on
# ending after their command has returned: Chromium's helper processes, the
# copy `lanqi-cli render` leaves to end on its own. Without the wait that
# ending runs into the next contender's time.
settle() {
    local i pattern busy
    for i in $(seq 200); do
        busy=
        for pattern in "$@"; do
            if pgrep -f -- "$pattern" >/dev/null; then busy=1; break; fi
        done
        [ -z "$busy" ] && return 0
        sleep 0.05
    done
}
