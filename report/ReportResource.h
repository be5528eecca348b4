#pragma once
// Resource ids of the error report.
