#pragma once

#include <QToolButton>

#include <optional>

namespace pellworth {

// A borderless menu of the years an identify form offers: "any" and then each year, newest
// first. It shows the year it is given; choosing an item announces the year chosen (none for
// "any") and leaves showing it to the host.
class IdentifyYearMenu : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kOldestYear = 1949;

  explicit IdentifyYearMenu(QWidget* parent = nullptr);

  // Every year from the current one down to the oldest, newest first.
  static QList<int> yearOptions();

  void setYear(std::optional<int> year);
  const std::optional<int>& year() const { return year_; }

 signals:
  void yearChosen(std::optional<int> year);

 private:
  void fillMenu();

  std::optional<int> year_;
};

}  // namespace pellworth
