#include "platform/system/CharacterDevice.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/input/HidrawDevices.h"
#include "platform/system/SerialPorts.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(CharacterDevice, OnlyAnAbsolutePathToACharacterDeviceOpens) {
    test::TempFolder folder;
    const std::string file = (folder.Path() / "COM1").string();
    std::ofstream(file) << "kept";
    const struct {
        std::string path;
        bool opens;
        int error;
    } cases[] = {
        {"/dev/null", true, 0},
        {file, false, ENODEV},
        {folder.Path().string(), false, ENODEV},
        {"COM1", false, EINVAL},
        {"dev/null", false, EINVAL},
        {"", false, EINVAL},
        {(folder.Path() / "absent").string(), false, ENOENT},
    };
    for (const auto& c : cases) {
        errno = 0;
        const plat::UniqueFd fd = plat::OpenCharacterDevice(c.path, O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(fd.IsValid(), c.opens) << c.path;
        if (!c.opens) {
            EXPECT_EQ(errno, c.error) << c.path;
        }
    }
}

TEST(CharacterDevice, TheMachinesRadioDevicesOpenNoRegularFile) {
    test::TempFolder folder;
    const std::string file = (folder.Path() / "hidraw0").string();
    std::ofstream(file) << "kept";
    EXPECT_FALSE(plat::OpenHidrawDeviceReadWrite(file).IsValid());
    EXPECT_FALSE(plat::OpenHidrawDeviceReadWrite("hidraw0").IsValid());
    EXPECT_EQ(plat::OpenSerialPort(file), nullptr);
    EXPECT_EQ(plat::OpenSerialPort("COM1"), nullptr);
    std::ifstream read(file);
    std::string content;
    read >> content;
    EXPECT_EQ(content, "kept");
}

}  // namespace
