#include "statutory/ContributionSteps.h"

#include <memory>

#include "statutory/BaitulmalSteps.h"
#include "statutory/ContributionTables.h"
#include "statutory/EarlierCycles.h"
#include "statutory/EpfSteps.h"
#include "statutory/LevySteps.h"
#include "statutory/SocsoEisSteps.h"

namespace payrun::statutory {

void InstallContributionSteps(engine::TTrxEng& engine) {
  auto tables = std::make_shared<TContributionTables>(engine);
  InstallEarlierCycles(engine);
  InstallEpfSteps(engine, tables);
  InstallLevySteps(engine);
  InstallSocsoEisSteps(engine, tables);
  InstallBaitulmalSteps(engine);
}

}  // namespace payrun::statutory
