#pragma once
// The bar's share of a conversion's writes: while a ProgressArm lives, the
// device counts every sector it writes toward the given total, and it stops
// counting before the caller's objects go, whatever way the writes end.
#include <cstdint>

#include "engine/convert/ProgressInforAssist.h"
#include "engine/volume/VolumeDevice.h"

class ProgressArm {
public:
    ProgressArm(CVolumeDevice* device, ProgressInforAssist* assist, int64_t sectors) : device_(device) {
        assist->span = 0.5f;
        device->progressTotal = sectors;
        device->progressDone = 0;
        device->progressSinceReport = 0;
        device->countReads = 0;
        device->progressSink = assist;
    }
    ~ProgressArm() {
        device_->progressTotal = 0;
        device_->progressDone = 0;
        device_->progressSinceReport = 0;
        device_->progressSink = nullptr;
    }
    ProgressArm(const ProgressArm&) = delete;
    ProgressArm& operator=(const ProgressArm&) = delete;

private:
    CVolumeDevice* device_;
};
