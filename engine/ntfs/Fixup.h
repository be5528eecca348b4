#pragma once
#include <cstdint>

// The update sequence: the last word of every stride-sized piece of a record
// or index block was replaced on disk by the update sequence number, and the
// words it replaced are kept in the update-sequence array. Checks every piece
// against the number and puts the saved words back. Fails on a mismatch or
// when the array would reach past the buffer.
bool ApplyFixups(uint8_t* buffer, uint32_t size, uint32_t usaOffsetField, uint32_t stride);

// The writing side: stores usn in the array at usaOffset, saves the last
// word of every stride-sized piece there and puts usn in its place. The
// buffer must hold the array (1 + size / stride words).
void ProtectWithFixups(uint8_t* buffer, uint32_t size, uint32_t usaOffset, uint32_t stride, uint16_t usn);
