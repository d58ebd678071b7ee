#pragma once

#include <cstdint>
#include <string>

namespace payrun::host {

// The run parameter block: arguments 1 to 23 of DLLFmPayForm, decoded and
// copied so that the windows can keep it after the call's own pointers are
// gone. Texts are UTF-8; a null pointer reads as an empty text. Unused
// arguments are accepted and dropped.
struct TParamBlock {
  std::intptr_t HostWindow = 0;  // 1
  int PrinterIndex = -1;         // 2, low 16 bits, signed; negative = default printer
  std::string EmpFilter1;        // 6
  std::string EmpFilter2;        // 7
  std::string EmpFilterKind;     // 8
  std::string UserId;            // 11
  int Year = 0;                  // 12
  int Month = 0;                 // 13, low 16 bits
  std::string RunMode;           // 15
  std::string Operation;         // 16
  std::string Switches;          // 17
  int PeriodNumber = 0;          // 18, YYYYMM
  int CycleSelector = 0;         // 19
  std::string CustomerCode;      // 20

  // args[0] is argument 1 ... args[22] is argument 23.
  static TParamBlock FromArguments(const std::intptr_t (&args)[23]);
};

// The period of a run, derived once from the parameter block and handed
// down to the catalogue, the driver and the engine.
struct TRunPeriod {
  int Year = 0;
  int Month = 0;
  int PeriodNumber = 0;    // argument 18 as given
  std::string YearText;    // "2024"
  std::string Period;      // "202403"
  std::string PrevPeriod;  // "202402"
};
TRunPeriod RunPeriodOf(const TParamBlock& block);

// The text an argument slot points to; empty for a null pointer.
std::string ArgumentText(std::intptr_t slot);

}  // namespace payrun::host
