/*
 * Checks the service-point allowance: points times point amount, split between the mid-month and
 * end cycles by the settings' period and percent. It also covers the checks that clamp bad
 * settings and report them, and the single line TransferServicePointLine writes through
 * TRecurringFixture.
 */
#include <gtest/gtest.h>

#include "RecurringFixture.h"
#include "items/ServicePoint.h"

using namespace payrun;
using platform::rtl::Currency;
using test::TRecurringFixture;
using Lines = std::vector<std::string>;

namespace {

Currency M(double value) { return Currency::FromDouble(value); }

// 12.5 points at 10 a point make 125 in all, with 40 percent for mid-month by default.
items::TServicePoints Points(const char* period, double percent = 40) { return {"SVC", 12.5, M(10), period, percent}; }

TEST(ServicePointRules, SplitBetweenTheTwoHalves) {
  // Under "B" the M cycle gets 40% of 125 = 50 and E the remaining 75; under "E" all 125 go to E.
  EXPECT_EQ(items::ServicePointAmount(Points("B"), "M"), M(50));
  EXPECT_EQ(items::ServicePointAmount(Points("B"), "E"), M(75));
  EXPECT_EQ(items::ServicePointAmount(Points("E"), "E"), M(125));
  EXPECT_TRUE(items::ServicePaidInCycle(Points("B"), "M"));
  EXPECT_FALSE(items::ServicePaidInCycle(Points("E"), "M"));
  EXPECT_FALSE(items::ServicePaidInCycle(Points("B"), "S"));
  EXPECT_TRUE(items::ServicePaidInCycle(Points("S"), "S"));
  // An empty code is never paid.
  EXPECT_FALSE(items::ServicePaidInCycle({"", 1, M(1), "E", 0}, "E"));
  // Each cycle is prorated over its own half when the allowance is paid at mid-month.
  EXPECT_TRUE(items::ServicePaidMidMonth(Points("B")));
  EXPECT_TRUE(items::ServicePaidMidMonth(Points("M")));
  EXPECT_FALSE(items::ServicePaidMidMonth(Points("E")));
}

TEST(ServicePointRules, BadSettingsAreMadeSafeAndNamed) {
  std::string problem;
  items::TServicePoints s = items::CheckedServicePoints({"SVC", -3, M(10), "E", 0}, problem);
  EXPECT_EQ(s.Points, 0);
  EXPECT_NE(problem.find("negative"), std::string::npos);
  // A percent of 150 is clamped to 100, leaving nothing for E. A percent of -5 is clamped to 0,
  // leaving nothing for M.
  s = items::CheckedServicePoints(Points("B", 150), problem);
  EXPECT_EQ(s.Percent, 100);
  EXPECT_EQ(items::ServicePointAmount(s, "E"), M(0));
  s = items::CheckedServicePoints(Points("B", -5), problem);
  EXPECT_EQ(s.Percent, 0);
  EXPECT_EQ(items::ServicePointAmount(s, "M"), M(0));
  s = items::CheckedServicePoints(Points("B"), problem);
  // A valid setting leaves the problem empty even after earlier calls filled it.
  EXPECT_TRUE(problem.empty());
}

class ServicePointLine : public ::testing::Test {
 protected:
  // The settings sit on the employee row, with headers for both halves.
  void Employee(const char* period, double points = 12.5, double percent = 40) {
    fx.AddEmployee("E001", {{"SERVICE_CODE", "SVC"},
                            {"SERVICE_POINT", points},
                            {"POINT_AMT", 10.0},
                            {"SVS_PERIOD", period},
                            {"SVS_PERCENT", percent}});
    fx.AddHeader("E001", "M");
    fx.AddHeader("E001", "E");
  }
  void Line(const char* cycle) {
    engine::TTrxEng& e = fx.Prepare("E001", cycle);
    e.Steps.TransferServicePointLine(e);
  }
  TRecurringFixture fx;
};

TEST_F(ServicePointLine, BothHalvesUnderB) {
  Employee("B");
  Line("M");
  Line("E");
  // Running E twice still leaves one line, numbered 0.
  Line("E");
  EXPECT_EQ(fx.Lines("E001", "M"), Lines{"SVC/0=50.00"});
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"SVC/0=75.00"});
}

TEST_F(ServicePointLine, OnlyTheNamedCycle) {
  Employee("E");
  Line("M");
  Line("E");
  EXPECT_TRUE(fx.Lines("E001", "M").empty());
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"SVC/0=125.00"});
}

TEST_F(ServicePointLine, NegativePointsPayNothingAndAreReported) {
  Employee("E", -2);
  Line("E");
  EXPECT_EQ(fx.Lines("E001", "E"), Lines{"SVC/0=0.00"});
  ASSERT_FALSE(fx.Engine().Errors().empty());
  // The message must start with the employee and the service code.
  EXPECT_EQ(fx.Engine().Errors().front().Message.rfind("Employee# E001 - Service points of SVC", 0), 0u);
}

}  // namespace
