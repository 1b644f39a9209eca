// The remote-control mailslot's messages, which any process of the user may send: the parsed command must hold
// together whatever the bytes, and nothing may throw.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/remote/CRemoteCommand.h"
#include "fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto command = CRemoteCommand::Parse({data, size}, fuzz::Log());
    const bool sends =
        !command->name.empty() && (!command->audioPath.empty() || !command->alertText.empty() ||
                                   !command->imagePath.empty() || !command->text.empty() || command->hasLocation);
    const bool sets = !command->statusName.empty() || !command->statusMessage.empty();
    if (command->valid != (sends || sets)) {
        fuzz::Fail("validity does not follow the command's content", text);
    }
    if (sends && !command->statusName.empty()) {
        fuzz::Fail("a send command took a status", text);
    }
    if (!command->hasLocation && (command->latitude != 0 || command->longitude != 0 || command->accuracy != 0 ||
                                  !command->locationDescription.empty())) {
        fuzz::Fail("a location without latitude and longitude", text);
    }
    return 0;
}
