// Races that the rules of scripts/sanitizers/tsan.supp hide, one per test. scripts/sanitize.sh tsan
// runs each in a process of its own after the canaries and expects no report: they show what a
// passing run cannot vouch for (docs/FUZZING.md, the rule table). A report here means a rule no
// longer hides that kind of race: the test then belongs with the canaries.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <glib.h>

#include <atomic>
#include <thread>

namespace pellworth {
namespace {

// Spins until `flag` is set. The load is relaxed, so nothing the sanitizer sees orders what the
// other thread did before the store after what this one does next.
void waitUnordered(const std::atomic<bool>& flag) {
  while (!flag.load(std::memory_order_relaxed)) std::this_thread::yield();
}

// called_from_lib:libQt6Core.so: the worker's copy of the characters is a memcpy made inside Qt
// Core, which the rule leaves out, so the main thread's write in place races it unseen.
TEST(ThreadSanitizerBlindSpot, AQStringWrittenInPlaceWhileAWorkerCopiesIt) {
  QString text(64, QLatin1Char('a'));
  std::atomic<bool> written{false};
  std::thread worker([&text, &written] {
    waitUnordered(written);
    QString copy = text;
    copy.detach();
  });
  text[0] = QLatin1Char('b');  // in place: the string is not shared yet
  written.store(true, std::memory_order_relaxed);
  worker.join();
}

// called_from_lib:libQt6Core.so: the list's old block is freed by a realloc inside Qt Core, so a
// read through a pointer into it afterwards (a use after free) goes unseen.
TEST(ThreadSanitizerBlindSpot, AWorkerReadsThroughAPointerIntoAListTheMainThreadGrows) {
  QList<int> values(4, 1);
  const int* first = values.constData();
  std::atomic<bool> grown{false};
  volatile int seen = 0;
  std::thread worker([first, &grown, &seen] {
    waitUnordered(grown);
    seen = *first;
  });
  values.resize(100000);
  grown.store(true, std::memory_order_relaxed);
  worker.join();
}

// called_from_lib:libQt6Core.so: the worker's append copies its bytes into the block's room with a
// memcpy inside Qt Core, so the main thread's read of them through a copy of the array goes unseen.
TEST(ThreadSanitizerBlindSpot, AQByteArrayAppendedOnAWorkerWhileTheMainThreadReadsACopy) {
  QByteArray bytes("abcd");
  bytes.reserve(64);
  std::atomic<bool> appended{false};
  std::thread worker([&bytes, &appended] {
    bytes.append("efgh");
    appended.store(true, std::memory_order_relaxed);
  });
  waitUnordered(appended);
  const QByteArray copy = bytes;
  volatile char seen = copy.at(5);
  (void)seen;
  worker.join();
}

// called_from_lib:libQt6Gui.so: QImage::copy reads the pixels with a memcpy inside Qt Gui, so a
// worker's write of a pixel through bits() races it unseen.
TEST(ThreadSanitizerBlindSpot, AQImageWrittenThroughBitsOnAWorkerWhileTheMainThreadCopiesIt) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  uchar* pixels = image.bits();
  std::atomic<bool> written{false};
  std::thread worker([pixels, &written] {
    pixels[0] = 0;
    written.store(true, std::memory_order_relaxed);
  });
  waitUnordered(written);
  const QImage copy = image.copy();
  worker.join();
}

// called_from_lib:libQt6Widgets.so: the tree deletes its item inside Qt Widgets, whose free the rule
// leaves out, so a worker's read of the item just before goes unseen.
TEST(ThreadSanitizerBlindSpot, AWorkerReadsATreeItemThatQtWidgetsThenDeletes) {
  QTreeWidget tree;
  auto* item = new QTreeWidgetItem(&tree, QTreeWidgetItem::UserType);
  std::atomic<bool> read{false};
  volatile int seen = 0;
  std::thread worker([item, &read, &seen] {
    seen = item->type();
    read.store(true, std::memory_order_relaxed);
  });
  waitUnordered(read);
  tree.clear();
  worker.join();
}

// called_from_lib:libglib-2.0.so: GLib copies bytes handed to it (g_memdup2, as the keyring's
// client is handed a secret) with a memcpy inside GLib, so the main thread's write of them meanwhile
// goes unseen. Without the rule ThreadSanitizer stops at GLib's own locks (its type system's).
TEST(ThreadSanitizerBlindSpot, OurBytesWrittenInPlaceWhileGLibCopiesThem) {
  QByteArray bytes(64, 'a');
  char* const inPlace = bytes.data();
  std::atomic<bool> written{false};
  std::thread worker([&bytes, &written] {
    waitUnordered(written);
    g_free(g_memdup2(bytes.constData(), gsize(bytes.size())));
  });
  inPlace[0] = 'b';
  written.store(true, std::memory_order_relaxed);
  worker.join();
}

// called_from_lib:libsecret-1.so: the keyring's client copies a secret handed to it (as the
// keychain library hands on ours) with a memcpy inside libsecret, so the main thread's write of the
// bytes meanwhile goes unseen. The keychain library opens libsecret at run time, as this does.
TEST(ThreadSanitizerBlindSpot, ASecretWrittenInPlaceWhileLibsecretCopiesIt) {
  void* const library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using NewValue = void* (*)(const char* secret, long length, const char* contentType);
  using Unref = void (*)(void* value);
  const auto newValue = reinterpret_cast<NewValue>(dlsym(library, "secret_value_new"));
  const auto unref = reinterpret_cast<Unref>(dlsym(library, "secret_value_unref"));
  ASSERT_TRUE(newValue && unref);
  QByteArray secret(64, 'a');
  char* const inPlace = secret.data();
  std::atomic<bool> written{false};
  std::thread worker([&] {
    waitUnordered(written);
    unref(newValue(secret.constData(), long(secret.size()), "text/plain"));
  });
  inPlace[0] = 'b';
  written.store(true, std::memory_order_relaxed);
  worker.join();
}

}  // namespace
}  // namespace pellworth
