// The computer's network interfaces as the system lists them, with the adapter's description
// that Qt does not give on Windows (where a renamed VirtualBox adapter keeps its description).
#pragma once

#include <string>
#include <vector>

namespace Platform {

struct NetworkInterface {
    // Windows: the name the user sees and may change ("Ethernet 2"). Linux: "eth0".
    std::string name;
    // Windows: the adapter's own description ("VirtualBox Host-Only Ethernet Adapter").
    // Linux: the interface's alias when one is set, else its name.
    std::string description;
    // Windows: the operational status is up. Linux: up and running.
    bool isUp = false;
    // The unicast addresses in the system's order, as numeric text (IPv6 without a zone).
    std::vector<std::string> addresses;
};

// In the order the system lists them; empty when the system cannot tell.
std::vector<NetworkInterface> networkInterfaces();

} // namespace Platform
