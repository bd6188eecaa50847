# Shared by the bench scripts (sourced).

# Sum of the resident memory of a process and all its descendants, in kB.
tree_rss() {
    local pids=$1 frontier=$1 next
    while [ -n "$frontier" ]; do
        # A process that has just ended has no tasks left to list.
        next=$(for p in $frontier; do cat /proc/$p/task/*/children 2>/dev/null || true; done | tr '\n' ' ')
        pids="$pids $next"
        frontier=$next
    done
    for p in $pids; do awk '/^VmRSS/ {print $2}' /proc/$p/status 2>/dev/null || true; done | awk '{s += $1} END {print s + 0}'
}
