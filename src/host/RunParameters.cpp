/*
 * Decodes the raw argument slots of a call into an owned TParamBlock and derives the run's period
 * texts from it.
 */
#include "host/RunParameters.h"

#include "host/Utilities.h"

namespace payrun::host {

std::string ArgumentText(std::intptr_t slot) {
  // The slot holds a pointer to a NUL-terminated text, which is copied here so that it outlives
  // the caller's buffer.
  const char* text = reinterpret_cast<const char*>(slot);
  return text ? std::string(text) : std::string();
}

TParamBlock TParamBlock::FromArguments(const std::intptr_t (&args)[23]) {
  // The helpers take 1-based argument numbers; an integer is the slot's low 32 bits, read as
  // signed.
  auto integer = [&](int n) { return static_cast<int>(static_cast<std::int32_t>(args[n - 1])); };
  auto text = [&](int n) { return ArgumentText(args[n - 1]); };
  TParamBlock p;
  p.HostWindow = args[0];
  // The low 16 bits are read as signed, so 0xFFFF becomes -1, which means the default printer.
  p.PrinterIndex = static_cast<std::int16_t>(args[1] & 0xFFFF);
  p.EmpFilter1 = text(6);
  p.EmpFilter2 = text(7);
  p.EmpFilterKind = text(8);
  p.UserId = text(11);
  p.Year = integer(12);
  p.Month = static_cast<std::uint16_t>(args[12] & 0xFFFF);
  p.RunMode = text(15);
  p.Operation = text(16);
  p.Switches = text(17);
  p.PeriodNumber = integer(18);
  p.CycleSelector = integer(19);
  p.CustomerCode = text(20);
  return p;
}

TRunPeriod RunPeriodOf(const TParamBlock& block) {
  TRunPeriod run;
  run.Year = block.Year;
  run.Month = block.Month;
  run.PeriodNumber = block.PeriodNumber;
  run.YearText = std::to_string(block.Year);
  run.Period = PeriodOf(block.Year, block.Month);
  run.PrevPeriod = PreviousPeriod(run.Period);
  return run;
}

}  // namespace payrun::host
