#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/DeviceMap.h"

TEST(DeviceMap, EntriesAreAddedReplacedAndRemoved) {
    EXPECT_TRUE(plat::ReadMappedDevices().empty());
    EXPECT_TRUE(plat::AddMappedDevice("/dev/pts/7", "Simulated sensor"));
    EXPECT_TRUE(plat::AddMappedDevice("/dev/pts/8", "Other"));
    EXPECT_TRUE(plat::AddMappedDevice("/dev/pts/7", "Simulated sensor, again"));
    EXPECT_FALSE(plat::AddMappedDevice("relative", "x"));
    EXPECT_FALSE(plat::AddMappedDevice("/dev/pts/9", "tab\tin description"));
    auto devices = plat::ReadMappedDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].path, "/dev/pts/7");
    EXPECT_EQ(devices[1].description, "Simulated sensor, again");
    EXPECT_TRUE(plat::RemoveMappedDevice("/dev/pts/8"));
    EXPECT_FALSE(plat::RemoveMappedDevice("/dev/pts/8"));
    EXPECT_EQ(plat::ReadMappedDevices().size(), 1u);
}

TEST(DeviceMap, ComNamesAreStableAndUniqueEvenUnderConcurrentCallers) {
    EXPECT_EQ(plat::ComNameFor("usb-Maker_Sensor_123"), "COM1");
    EXPECT_EQ(plat::ComNameFor("/dev/pts/3"), "COM2");
    EXPECT_EQ(plat::ComNameFor("usb-Maker_Sensor_123"), "COM1");
    EXPECT_EQ(plat::ComNameFor(""), "");

    std::vector<std::thread> threads;
    std::vector<std::string> names(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &names] { names[i] = plat::ComNameFor("dev" + std::to_string(i)); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 8u);
    EXPECT_EQ(plat::ComNameFor("dev3"), names[3]);
}
