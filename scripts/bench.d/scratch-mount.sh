# Sourced by the volume makers: a scratch folder $work with an empty mount
# point $work/mnt, unmounted and removed when the script exits.
work=$(mktemp -d)
mkdir "$work/mnt"
cleanup() {
  mountpoint -q "$work/mnt" && umount "$work/mnt"
  rm -rf "$work"
}
trap cleanup EXIT
