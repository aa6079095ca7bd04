#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace pellworth {

// One section of an identify form: a lightly filled rounded box holding a leading column whose first
// item is a header row starting with the section's title in the headline font.
class IdentifySection : public QFrame {
  Q_OBJECT

 public:
  IdentifySection(const QString& titleKey, int spacing, QWidget* parent = nullptr);

  QHBoxLayout* header() const { return header_; }
  QVBoxLayout* body() const { return body_; }
  QLabel* title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* body_;
  QHBoxLayout* header_;
  QLabel* title_;
};

}  // namespace pellworth
