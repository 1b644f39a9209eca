#pragma once

#include <optional>
#include <vector>

namespace WIZARDS {

// The reports of the jobs one step posted, by their posting order: once every job has reported, the step's result
// is 0 when all succeeded, else the code of the first job that failed. Reports of jobs not expected, a second
// report of a job and reports after the result are ignored.
class JobReports {
public:
    void Expect(int count);
    // The step's result when this report completes it.
    std::optional<int> Take(int job, int code);

private:
    std::vector<std::optional<int>> m_codes;
    bool m_done = true;
};

}  // namespace WIZARDS
