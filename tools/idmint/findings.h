// What makes an identity weak: each finding names what the identifier shares
// with other machines, why, and what an operator can do. The identifier
// itself is never changed by them.
#pragma once

#include <vector>

namespace idmint::cli {

struct report;

struct finding {
  const char* name;    // stable, for scripts
  const char* reason;  // one sentence
  const char* remedy;  // what an operator can do
  // Refuses the identity under --strict; the others are notes.
  bool strict;
};

// Every finding that holds for a composition, strict ones first.
std::vector<finding> find_weaknesses(const report& r);

// Whether any finding that --strict refuses is among them.
bool any_strict(const std::vector<finding>& findings);

}  // namespace idmint::cli
