#pragma once
// What the scan tells the user when it refuses a volume; each takes the
// member's name.

const wchar_t kPosixNameMessage[] =
    L"Find a NTFS File/Directory '%s' without Dos and Win namespace,The volume may install an "
    L"opearting system.\nVuzaZeduvu has stopped converting, please move it to the other volume and try again.";
const wchar_t kCompressedMessage[] =
    L"The file '%s' contain Compressed or Encrypted attribute, please remove these attributes and retry!";
const wchar_t kSizeMessage[] =
    L"The size of File '%s' is more than 4GB, FAT32 don't support.\n Please split the file, make single file "
    L"less than 4GB.";
const wchar_t kSparseFileMessage[] =
    L"The file '%s' is a sparse file, which FAT32 cannot hold.\nPlease make it an ordinary file or move it "
    L"to another volume and try again.";
const wchar_t kUnreadableRecordMessage[] =
    L"The file record of '%s' cannot be read.\nPlease check the volume with chkdsk first and try again.";
const wchar_t kDamagedRecordMessage[] =
    L"The file record of '%s' is damaged.\nPlease check the volume with chkdsk first and try again.";
const wchar_t kDamagedIndexMessage[] =
    L"The index of the directory '%s' is damaged.\nPlease check the volume with chkdsk first and try again.";
const wchar_t kDirectoryLoopMessage[] =
    L"The directory '%s' contains itself or is nested too deeply.\nPlease check the volume with chkdsk first "
    L"and try again.";
const wchar_t kDirectoryTwiceMessage[] =
    L"The directory '%s' is listed in more than one folder.\nPlease check the volume with chkdsk first and "
    L"try again.";
