#pragma once

#include <string>

namespace test {

// The payload of an APP1 segment as a camera writes it: "Exif", two zeros and a TIFF structure in little-endian
// (or `bigEndian`) order, whose IFD 0 points to an EXIF IFD with the tag 36867 holding `dateTaken` as ASCII.
std::string ExifPayload(const std::string& dateTaken, bool bigEndian = false);
// The JPEG with an APP1 segment of `payload` right after its start marker.
std::string WithApp1(const std::string& jpeg, const std::string& payload);

}  // namespace test
