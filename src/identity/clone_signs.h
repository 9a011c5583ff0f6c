// What an identity shares with other machines: the flag bits of the chosen
// hardware address, and signs that this machine was made from an image or
// restored from a snapshot, so it may carry another machine's product code.
#pragma once

#include <cstdint>

namespace idmint {

// Bits of a hardware address's first byte as sent on the wire: a group
// (multicast) address, which no one adapter owns; a locally administered
// one, set by software, as every clone of a virtual machine template has.
inline constexpr std::uint8_t group_address_bit = 0x01;
inline constexpr std::uint8_t locally_administered_bit = 0x02;

// The first byte on the wire of the address whose identity bytes these are:
// the address is delivered reversed, so it is the last of the six.
std::uint8_t first_address_byte(const std::uint8_t* identity_bytes);

// A virtual machine generation counter is present (the device a hypervisor
// changes when the machine is restored from a snapshot or cloned). Never on
// systems where this module cannot tell.
bool vm_generation_counter_present();

enum class code_age { older_than_machine, not_older, unknown };

// Whether `file` was last changed before this machine's own identity came
// to be (/etc/machine-id, written on the first boot of a machine made from
// an image). Unknown where either cannot be had or the platform keeps none.
code_age age_against_machine_identity(const char* file);

}  // namespace idmint
