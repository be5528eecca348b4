#pragma once
// Lays down one file record: the header, attributes in the order they are
// added (callers add them by type, then name), the end marker and the
// update sequence.
#include <cstdint>
#include <string>
#include <vector>

class RecordBuilder {
public:
    // baseReference: the base record's reference for an extension record, else 0.
    RecordBuilder(uint32_t recordSize, uint64_t recordNumber, uint16_t sequence, uint16_t flags,
                  uint64_t baseReference = 0);

    static uint32_t FirstAttributeOffset(uint32_t recordSize);
    // In 64 bits: a value from the caller may be of any length.
    static uint64_t ResidentSize(size_t nameUnits, uint64_t valueLength);
    static uint64_t NonResidentSize(size_t nameUnits, uint64_t runListLength);
    // Room left for attributes, keeping the end marker's.
    uint32_t FreeBytes() const;
    uint16_t NextInstance() const { return nextInstance_; }

    // Both return false (adding nothing) when the attribute does not fit.
    bool AddResident(uint32_t type, const std::u16string& name, const uint8_t* value, size_t length,
                     bool indexed = false);
    bool AddNonResident(uint32_t type, const std::u16string& name, uint64_t lowestVcn, uint64_t highestVcn,
                        const std::vector<uint8_t>& runList, uint64_t allocatedSize, uint64_t dataSize,
                        uint64_t initializedSize);
    void SetLinkCount(uint16_t links);

    // The finished record, update sequence applied.
    std::vector<uint8_t> Finish();

private:
    uint8_t* Append(uint32_t length);

    std::vector<uint8_t> record_;
    uint32_t used_;
    uint16_t nextInstance_ = 0;
};

// An empty, unused record: what free MFT slots hold.
std::vector<uint8_t> FreeRecord(uint32_t recordSize, uint64_t recordNumber);
