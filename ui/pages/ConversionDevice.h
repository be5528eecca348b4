#pragma once
#include <memory>

#include "engine/volume/VolumeHandle.h"

class CVolumeDevice;

// The device the wizard's conversions and put-backs move sectors through.
// The program leaves it to the engine (a plain device over the handle); a
// test build puts one in front that stops a run at a chosen write, the way
// a power cut or a failing disk would.
typedef std::unique_ptr<CVolumeDevice> (*ConversionDeviceMaker)(VolumeHandle volume);

// Null goes back to the engine's own device.
void SetConversionDeviceMaker(ConversionDeviceMaker maker);
// Null when the engine's own device is to be used.
std::unique_ptr<CVolumeDevice> MakeConversionDevice(VolumeHandle volume);
