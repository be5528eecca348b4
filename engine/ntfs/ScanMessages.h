/*
 * Holds the wide-character texts shown to the user when a volume is refused. Those with
 * placeholders are format strings, so the arguments must match them in number, order and type; the
 * volume-wide ones at the end are thrown as they stand. The checks log the exact cause separately,
 * since one text can serve several causes.
 */
#pragma once
// What the scan tells the user when it refuses a volume; each takes the
// member's name.

const wchar_t kPosixNameMessage[] =
    L"Find a NTFS File/Directory '%s' without Dos and Win namespace,The volume may install an "
    L"opearting system.\nVuzaZeduvu has stopped converting, please move it to the other volume and try again.";
const wchar_t kEncryptedMessage[] =
    L"The file '%s' is encrypted, which FAT32 cannot hold.\nPlease decrypt it (remove its Encrypted attribute) "
    L"or move it to another volume and try again.";
// FAT32 stores a file's size in 32 bits, so the largest file is 4,294,967,295 bytes.
const wchar_t kSizeMessage[] =
    L"The size of File '%s' is more than 4GB, FAT32 don't support.\n Please split the file, make single file "
    L"less than 4GB.";
const wchar_t kUnreadableRecordMessage[] =
    L"The file record of '%s' cannot be read.\nPlease check the volume with chkdsk first and try again.";
// The member checks use this for every kind of damage they find, from missing standard information
// to a bad compression unit.
const wchar_t kDamagedRecordMessage[] =
    L"The file record of '%s' is damaged.\nPlease check the volume with chkdsk first and try again.";
const wchar_t kDamagedIndexMessage[] =
    L"The index of the directory '%s' is damaged.\nPlease check the volume with chkdsk first and try again.";
const wchar_t kDirectoryLoopMessage[] =
    L"The directory '%s' contains itself or is nested too deeply.\nPlease check the volume with chkdsk first "
    L"and try again.";
// NTFS allows hard links to files but not to directories, so a second listing means damage.
const wchar_t kDirectoryTwiceMessage[] =
    L"The directory '%s' is listed in more than one folder.\nPlease check the volume with chkdsk first and "
    L"try again.";
// Chosen for the tags 0xA0000003, 0xA000000C and 0xA000001D; other tags get the next message.
const wchar_t kLinkMessage[] =
    L"'%s' is a symbolic link or junction; FAT32 cannot hold links.\nRemove it, or replace it with a copy of "
    L"what it points to, and try again.";
// Takes the tag as a second argument, after the name. A tag that cannot be read is passed as 0 and
// shows as 0x00000000.
const wchar_t kReparsePointMessage[] =
    L"'%s' is a reparse point (tag 0x%08X: a deduplicated, cloud placeholder or system-compressed file, or "
    L"the like), whose data NTFS does not keep where FAT32 can find it.\nPlease replace it with an ordinary "
    L"copy of itself, or move it to another volume, and try again.";

// Volumes Windows has not finished with; these take no name.
const wchar_t kDirtyVolumeMessage[] =
    L"The volume is marked dirty: Windows did not finish writing to it, or found it damaged.\nPlease check "
    L"it with chkdsk (chkdsk X: /f) in Windows, or shut Windows down fully, and try again.";
// Thrown only when hiberfil.sys begins with "hibr" or "HIBR"; the file's mere presence is not
// enough.
const wchar_t kHibernatedMessage[] =
    L"Windows is hibernated, or was shut down with fast startup, while using this volume: some of its "
    L"changes are still only in Windows' hibernation file.\nPlease start Windows and shut it down fully "
    L"(hold Shift while choosing Shut down), or check the volume with chkdsk, and try again.";
// Also thrown when the $LogFile record or its data cannot be read, as its state is then unknown.
const wchar_t kUncleanLogMessage[] =
    L"The volume's NTFS journal ($LogFile) holds changes not yet written to the volume: Windows did not "
    L"finish with it.\nPlease check it with chkdsk (chkdsk X: /f) in Windows, or shut Windows down fully, "
    L"and try again.";
