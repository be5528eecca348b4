/*
 * Rounds sizes half up to kilobytes: 1536 gives 2, 0 gives 1.
 */
#include "report/ReportFileList.h"

uint64_t ReportKilobytes(uint64_t size) {
    const uint64_t kilobytes = size / 1024 + (size % 1024 >= 512 ? 1 : 0);
    return kilobytes == 0 ? 1 : kilobytes;
}
