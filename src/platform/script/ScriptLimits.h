#pragma once

#include <cstddef>
#include <cstdint>

namespace payrun::platform::script {

// Bounds on one evaluation. Reaching one ends the evaluation with an
// EScriptError "Formula stopped: ...".
struct TScriptLimits {
  // Characters of a script's text; a longer text is refused before it is
  // parsed ("Formula too long: ..."), so no text can take the machine's
  // memory while it is read.
  std::size_t MaxSourceLength = 1024 * 1024;
  // Statements and expressions evaluated; long texts count one step for
  // every 256 characters copied, so no script can keep the machine busy.
  std::int64_t MaxSteps = 1000000;
  // Calls of script routines active at one time.
  int MaxCallDepth = 256;
  // Characters in any one text value.
  std::size_t MaxTextLength = 1000000;
  // Machine stack one evaluation may use; a backstop below the call limit
  // for scripts whose routines nest deeply.
  std::size_t MaxStackBytes = 2 * 1024 * 1024;
};

}  // namespace payrun::platform::script
