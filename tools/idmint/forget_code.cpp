#include "forget_code.h"

#include "identity/product_code.h"
#include "report.h"

namespace idmint::cli {

forget_outcome forget_code() {
  forget_outcome out;
  if (!may_forget_code(out.message)) {
    out.result = forget_result::refused;
    return out;
  }
  // Persist is not created on the way: a missing folder holds no code. (The
  // shell query still makes a missing data folder, as it does for every call.)
  const narrow_string file = product_code_file(false);
  if (file.empty()) {
    out.message = "the data folder's path does not fit; no product code is stored";
    out.result = forget_result::nothing_stored;
    return out;
  }
  out.file = shown_path(file.c_str());
  narrow_string removed;
  const int count = remove_product_code(file, removed);
  if (count < 0) {
    out.message = "the product code could not be removed from " + out.file;
    return out;
  }
  out.code = removed.c_str();
  if (count == 0) {
    out.result = forget_result::nothing_stored;
    out.message = "no product code is stored in " + out.file;
  } else {
    out.result = forget_result::removed;
    out.message = "removed the product code " + out.code + " from " + out.file +
                  "; the next run draws a new one";
  }
  return out;
}

}  // namespace idmint::cli
