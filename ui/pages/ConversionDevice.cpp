/*
 * Holds one replaceable maker function for the process; with none set, callers get null.
 */
#include "ui/pages/ConversionDevice.h"

#include "engine/volume/VolumeDevice.h"

namespace {
ConversionDeviceMaker g_maker = nullptr;
}

void SetConversionDeviceMaker(ConversionDeviceMaker maker) { g_maker = maker; }

std::unique_ptr<CVolumeDevice> MakeConversionDevice(VolumeHandle volume) {
  return g_maker ? g_maker(volume) : nullptr;
}
