/*
 * Hands a mail link to the mailer on a separate thread. StartMailTo packs the link and callback
 * into a heap-allocated job, which RunMailJob then owns and frees when it ends.
 */
#include "foundation/MailTo.h"

#include <memory>
#include <string>

#include "foundation/MailtoLink.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/system/Process.h"

namespace {

// Started by its full path: a search of PATH could find a program of that name in the current folder.
constexpr const char* kMailer = "/usr/bin/xdg-email";

struct MailJob {
    std::string link;
    std::function<void()> failed;
};

plat::DWORD RunMailJob(void* argument) {
    const std::unique_ptr<MailJob> job(static_cast<MailJob*>(argument));
    if (!plat::RunProcessToSuccess({kMailer, job->link}) && job->failed) {
        job->failed();
    }
    return 0;
}

}  // namespace

bool StartMailTo(std::wstring_view address, std::function<void()> failed) {
    auto job = std::make_unique<MailJob>(MailJob{
        WideToUtf8(foundation::KeepMessageFieldsOfMailto(L"mailto:" + std::wstring(address))), std::move(failed)});
    const plat::HANDLE thread = plat::CreateThread(&RunMailJob, job.get(), 0, nullptr);
    if (!thread) {
        return false;
    }
    // Ownership passes only once the thread exists; on failure above, the unique_ptr frees the
    // job. The thread may already have deleted it here, so nothing may use the job from now on.
    job.release();
    plat::CloseHandle(thread);
    return true;
}
