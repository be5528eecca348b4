#include <windows.h>
#include <winioctl.h>

#include "common/SimpleException.h"
#include "engine/volume/SectorTransfer.h"
#include "engine/volume/VolumeAccess.h"
#include "engine/volume/VolumeDevice.h"
#include "process/Log.h"

namespace {

HANDLE AsHandle(VolumeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Only the low 32 bits of a count move data; a count whose byte size does not
// fit the 32-bit transfer length is refused rather than cut.
bool TransferBytes(uint64_t count, DWORD* bytes) {
    uint64_t total = static_cast<uint64_t>(static_cast<uint32_t>(count)) << CVolumeDevice::kSectorShift;
    if (total > 0xFFFFFFFFu)
        return false;
    *bytes = static_cast<DWORD>(total);
    return true;
}

void Seek(HANDLE handle, uint64_t firstSector) {
    uint64_t offset = firstSector << CVolumeDevice::kSectorShift;
    LONG high = static_cast<LONG>(offset >> 32);
    SetFilePointer(handle, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
}

// Wine answers the disk control codes with ERROR_NOT_SUPPORTED on a drive
// letter backed by an image; the handle's size is then the image's.
bool ImageLength(HANDLE handle, int64_t* bytes) {
    if (GetLastError() != ERROR_NOT_SUPPORTED)
        return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size) || size.QuadPart <= 0) {
        LARGE_INTEGER zero = {};
        if (!SetFilePointerEx(handle, zero, &size, FILE_END) || size.QuadPart <= 0)
            return false;
    }
    *bytes = size.QuadPart;
    SetLastError(ERROR_NOT_SUPPORTED);
    return true;
}

bool QueryLengthInfo(HANDLE handle, int64_t* bytes) {
    GET_LENGTH_INFORMATION length = {};
    DWORD returned = 0;
    if (DeviceIoControl(handle, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length,
                        &returned, nullptr) == 1) {
        *bytes = length.Length.QuadPart;
        return true;
    }
    return ImageLength(handle, bytes);
}

}  // namespace

bool SectorsAreHole(VolumeHandle, uint64_t, uint64_t) { return false; }

bool TransferSectors(VolumeHandle handle, TransferDirection direction, void* buffer,
                     uint64_t firstSector, uint64_t count, int* systemError) {
    DWORD bytes = 0, moved = 0;
    if (!TransferBytes(count, &bytes)) {
        *systemError = ERROR_INVALID_PARAMETER;
        return false;
    }
    Seek(AsHandle(handle), firstSector);
    BOOL done = direction == TransferDirection::kRead
                    ? ReadFile(AsHandle(handle), buffer, bytes, &moved, nullptr)
                    : WriteFile(AsHandle(handle), buffer, bytes, &moved, nullptr);
    if (!done || moved / CVolumeDevice::kSectorSize != static_cast<uint32_t>(count)) {
        *systemError = static_cast<int>(GetLastError());
        return false;
    }
    return true;
}

int64_t CVolumeDevice::QuerySectorCount() {
    int64_t bytes = 0;
    if (!QueryLengthInfo(AsHandle(handle), &bytes)) {
        LogErrorA("IOCTL_DISK_GET_LENGTH_INFO fail, getlasterror %d", static_cast<int>(GetLastError()));
        throw SimpleException(L"IOCTL_DISK_GET_LENGTH_INFO error.", 1);
    }
    return bytes / kSectorSize;
}

bool CVolumeDevice::OpenByLetter() {
    char letter = driveLetter;
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z')
        return false;
    wchar_t path[20];
    wsprintfW(path, L"\\\\.\\%c:", letter);
    if (IsOpen())
        CloseVolume();
    handle = reinterpret_cast<VolumeHandle>(
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen();
}

bool CVolumeDevice::CloseVolume() {
    if (IsOpen())
        CloseHandle(AsHandle(handle));
    handle = kNullVolumeHandle;
    return true;
}

bool ReleaseVolume(VolumeHandle handle) {
    DWORD returned = 0;
    DeviceIoControl(AsHandle(handle), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr);
    DeviceIoControl(AsHandle(handle), FSCTL_UNLOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr);
    return CloseHandle(AsHandle(handle)) != 0;
}

void FlushVolume(VolumeHandle handle) {
    if (!FlushFileBuffers(AsHandle(handle))) {
        const DWORD error = GetLastError();
        LogErrorA("FlushFileBuffers fail, getlasterror %d", static_cast<int>(error));
        throw SimpleException(FailedCall{L"FlushFileBuffers", static_cast<int>(error)});
    }
}

bool IsWindows2000() {
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)))
            return false;
    }
    return version.dwMajorVersion == 5 && version.dwMinorVersion == 0;
}

int64_t GetVolumeSectors(VolumeHandle handle) {
    int64_t bytes = 0;
    if (IsWindows2000()) {
        PARTITION_INFORMATION partition = {};
        DWORD returned = 0;
        if (DeviceIoControl(AsHandle(handle), IOCTL_DISK_GET_PARTITION_INFO, nullptr, 0, &partition,
                            sizeof partition, &returned, nullptr) != 1 &&
            !ImageLength(AsHandle(handle), &partition.PartitionLength.QuadPart))
            return -1;
        return partition.PartitionLength.QuadPart / CVolumeDevice::kSectorSize;
    }
    if (!QueryLengthInfo(AsHandle(handle), &bytes))
        return -1;
    return bytes / CVolumeDevice::kSectorSize;
}

uint32_t LogicalSectorBytes(VolumeHandle handle) {
    DISK_GEOMETRY reported = {};
    DWORD returned = 0;
    if (!IsOpenVolumeHandle(handle) ||
        DeviceIoControl(AsHandle(handle), IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &reported, sizeof reported,
                        &returned, nullptr) != 1)
        return CVolumeDevice::kSectorSize;
    return UsableLogicalSectorBytes(reported.BytesPerSector);
}

DiskGeometry DiskGetDriveGeomtry(VolumeHandle handle) {
    DISK_GEOMETRY reported = {};
    DWORD returned = 0;
    static_assert(sizeof reported == sizeof(DiskGeometry), "same record");
    if (DeviceIoControl(AsHandle(handle), IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &reported,
                        sizeof reported, &returned, nullptr) == 1) {
        DiskGeometry geometry;
        memcpy(&geometry, &reported, sizeof geometry);
        return geometry;
    }
    int64_t bytes = 0;
    if (!ImageLength(AsHandle(handle), &bytes)) {
        LogErrorA("DiskGetDriveGeomtry() is error, last error %d", static_cast<int>(GetLastError()));
        throw SimpleException(L"DiskGetDriveGeomtry is error", 1);
    }
    // An image has no geometry: 255 heads and 63 sectors a track, as
    // partitioning tools assume.
    DiskGeometry geometry = {bytes / (255 * 63 * CVolumeDevice::kSectorSize), FixedMedia, 255, 63,
                             CVolumeDevice::kSectorSize};
    return geometry;
}
