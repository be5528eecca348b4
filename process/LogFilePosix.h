#pragma once
// Opening a log file as root without being led into another user's file.
// The command line runs as root (it opens block devices), often in folders
// others may write to, such as /tmp or a shared download folder: a log
// opened there by name could be someone's symbolic link to a file of their
// choice, which the run would then fill with names read from a volume.
#include <string>

// Opens path for writing (appending, or emptying it with truncate) without
// following a final symbolic link, and only when it is a regular file or
// the null device; a FIFO or a device never makes the open wait. With
// followOwnLink (a file the user named), a link the user (the effective
// user) owns is followed, to the file it names, which the same rules then
// hold to; any other link is refused with ELOOP. Returns the descriptor, or
// -1 with errno set (EINVAL for a file that is neither regular nor the null
// device).
int OpenLogFile(const std::string& path, bool truncate, bool followOwnLink);

// The log of a run that names none: /var/log/vuzazeduvu.log as root, where
// an administrator looks for what a system tool did; else
// $XDG_STATE_HOME/vuzazeduvu/vuzazeduvu.log (~/.local/state by default), the
// folder to be made by MakeLogFolder. Root takes no folder from the
// environment: sudo -E and su keep the caller's XDG_STATE_HOME and HOME.
// Empty when no home folder is known.
std::string DefaultLogPath();

// Makes the folders above path that are missing, each 0700.
bool MakeLogFolder(const std::string& path);
