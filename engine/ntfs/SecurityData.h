#pragma once
// The security and quota data of a new volume: one descriptor that every
// file shares, the one a freshly formatted removable disk gets (owner and
// group Administrators, Everyone full control, inherited by everything
// below), and the default quota entries.
#include <cstdint>
#include <vector>

std::vector<uint8_t> DefaultSecurityDescriptor();
// The $SDS stream: the descriptor's entry and, 256 KiB on, its copy.
std::vector<uint8_t> SecureDescriptorStream();
// The index entries of $Secure's $SDH and $SII, and of $Quota's $O and $Q.
std::vector<uint8_t> SecureHashEntry();
std::vector<uint8_t> SecureIdEntry();
std::vector<uint8_t> QuotaOwnerEntry();
std::vector<std::vector<uint8_t>> QuotaEntries(uint64_t changeTime);
