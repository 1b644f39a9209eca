#pragma once

// The result codes that the job framework assigns itself; job classes report their own failures with other codes.
namespace JobResult {

constexpr int kSuccess = 0;
constexpr int kNotFinished = 35;
// Cancelled, or destroyed before finishing.
constexpr int kCancelled = 36;

}  // namespace JobResult
