# Sourced first by the shell tests that run the command line as root. A root
# run's default log is /var/log/vuzazeduvu.log; so that tests leave the
# machine's own /var/log alone, they run again in a mount namespace of their
# own with a tmpfs over /var/log. Where that cannot be had (not root, no
# namespaces in this container) they run as they are. VZ_PRIVATE_VAR_LOG
# only tells the second run that it is the second; the program reads no
# such variable.
if [ -z "${VZ_PRIVATE_VAR_LOG:-}" ] && [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    export VZ_PRIVATE_VAR_LOG=1
    exec unshare -m bash -c 'mount -t tmpfs -o mode=0755 vz-var-log /var/log 2>/dev/null; exec bash "$@"' \
        bash "$0" "$@"
fi
# Whether /var/log is this test's own.
private_var_log() { [ -n "${VZ_PRIVATE_VAR_LOG:-}" ] && mountpoint -q /var/log; }
