// Marks the steps of a composition that live in files of their own: a build
// optimised across files puts them in line in the composition, which then
// runs in one frame instead of a call, a frame and its register saves a step.
// Compiled file by file, only callers in the step's own file take it in line.
#pragma once

#if defined(__clang__)
#define IDMINT_COMPOSITION_STEP __attribute__((always_inline))
#else
// gcc takes the attribute only on functions that are also declared inline,
// which these, called from other files, cannot be.
#define IDMINT_COMPOSITION_STEP
#endif
