// A run without windows prints through the print helper (gui/print_protocol.h):
// a second copy of the program, started with the first document and ended
// with the run. Documents are finished by the helper while the run goes on.
#pragma once
#include <QProcess>
#include <functional>

#include "gui/print_protocol.h"

namespace vks::gui {

class PrintClient {
public:
    // Set by the program that answers as the helper (tests that link the
    // object model alone have none: they cannot print without windows).
    static inline bool helperBuiltIn = false;
    ~PrintClient();
    // Sends a request and waits for its answer (and for any answer still
    // owed). A failure of a document finished in the background comes
    // first: it is the answer's failure then.
    print::Answer ask(print::Op op, const PrinterSetup& setup, const std::function<void(QDataStream&)>& body = {});
    // Sends a request without waiting; its answer is read with the next one.
    void post(print::Op op, const PrinterSetup& setup);
    // Waits until the helper has finished all it was sent and ends it; the
    // failure of a background document, if any.
    QString finish();

private:
    bool start(QString* why);
    bool write(print::Op op, const PrinterSetup& setup, const std::function<void(QDataStream&)>& body, QString* why);
    bool readAnswer(print::Answer& a, QString* why);
    QString collectOwed();
    std::unique_ptr<QProcess> helper_;
    int owed_ = 0;
};

}  // namespace vks::gui
