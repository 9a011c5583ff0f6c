#include "findings.h"

#include "identity/clone_signs.h"
#include "identity/product_code.h"
#include "report.h"
#include "text/numbers/hex_text.h"

namespace idmint::cli {
namespace {

constexpr const char* other_address =
    "give the machine an adapter with a universally administered address of its own, or "
    "name this address in the host's filter_peerid patterns so that another adapter is chosen";

constexpr const char* forget_on_clone =
    "on a machine made from an image or restored from a snapshot, run idmint --forget-code "
    "once so that it draws a code of its own; image builders run it before capturing";

const finding locally_administered = {
    "locally_administered_address",
    "the chosen address is locally administered (bit 0x02 of its first byte): set by software, "
    "as on every clone of a virtual machine template",
    other_address, true};
const finding group_address = {
    "group_address",
    "the chosen address is a group address (bit 0x01 of its first byte), which no one adapter "
    "owns",
    other_address, true};
const finding volume_serial = {
    "volume_serial_fallback",
    "no adapter was accepted: the identity bytes come from the system volume's serial number, "
    "the same on every clone of a disk image",
    "give the machine a network adapter with an address of its own, or give each clone's "
    "system volume a new serial number (file system UUID) after cloning",
    true};
const finding all_zero = {"identity_bytes_all_zero",
                          "the identity bytes are all zero, as on any machine that has them so",
                          other_address, true};
const finding all_ff = {
    "identity_bytes_all_ff",
    "the identity bytes are all 0xFF: neither an adapter nor the volume serial was available, "
    "so every such machine has them",
    "give the machine a network adapter with an address of its own, or make the system "
    "volume's serial number readable",
    true};
const finding default_code = {
    "default_product_code",
    "the product code is the default KLM, which every machine without a stored code shares",
    "let the data folder be created and written (IDMINT_DATA_DIR, its rights), or remove an "
    "empty productid entry with idmint --forget-code, so that a code of its own is stored",
    true};
const finding generation_counter = {
    "vm_generation_counter",
    "a virtual machine generation counter is present: this machine may be a clone or a "
    "restored snapshot, and its stored code another machine's",
    forget_on_clone, false};
const finding older_code = {
    "code_older_than_machine_id",
    "the stored product code is older than /etc/machine-id: it may have come with the image "
    "this machine was made from",
    forget_on_clone, false};

bool all_bytes(const std::uint8_t* bytes, std::uint8_t value) {
  for (int i = 0; i < 6; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

}  // namespace

std::vector<finding> find_weaknesses(const report& r) {
  std::vector<finding> found;
  std::uint8_t bytes[6];
  const bool have_bytes = hex_to_bytes(bytes, 6, narrow_string(r.identity_bytes.c_str()));
  // Bytes of a module's whose source is unknown are not judged by their bits;
  // the rest still shows.
  if (have_bytes && r.identity_source == "adapter") {
    const std::uint8_t first = first_address_byte(bytes);
    if ((first & locally_administered_bit) != 0) found.push_back(locally_administered);
    if ((first & group_address_bit) != 0) found.push_back(group_address);
  }
  if (r.identity_source == "volume") found.push_back(volume_serial);
  if (have_bytes && all_bytes(bytes, 0x00)) found.push_back(all_zero);
  if (have_bytes && all_bytes(bytes, 0xFF)) found.push_back(all_ff);
  if (r.product_code == product_code_placeholder) found.push_back(default_code);

  if (vm_generation_counter_present()) found.push_back(generation_counter);
  if (r.code == code_state::read && !r.ini_file.empty() &&
      age_against_machine_identity(r.ini_file.c_str()) == code_age::older_than_machine) {
    found.push_back(older_code);
  }
  return found;
}

bool any_strict(const std::vector<finding>& findings) {
  for (const finding& f : findings) {
    if (f.strict) return true;
  }
  return false;
}

}  // namespace idmint::cli
