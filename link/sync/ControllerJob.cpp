/*
 * Drives one controller's job as a sequence of steps (status, read, write), each a batch of frames
 * whose answers are matched by image index. start checks the ID and the table and builds the first
 * step. The channel calls take for each answer, then advance once stepComplete is true, which
 * builds the next step or finishes; stop ends the job early. Each accepted word answer is stored
 * in the device's CtrlImage and in outcome.confirmed, so later comparisons and the sync work from
 * what the controller reported.
 */
#include "link/sync/ControllerJob.h"

#include "link/transport/Komunikacija.h"
#include "link/devices/ImageAlignment.h"
#include "link/devices/TDevice.h"

#include <algorithm>

namespace {

using Result = ControllerOutcome::Result;

} // namespace

ControllerJob::ControllerJob(TDevice &device, SyncCommand command)
    : ControllerJob(device, command, {})
{
}

ControllerJob::ControllerJob(TDevice &device, SyncCommand command, const QList<int> &rows, TImage TDevice::*source)
    : m_device(device),
      m_command(command),
      m_rows(rows),
      m_source(source),
      m_waiting(size_t(TDevice::ImageWords), false)
{
}

void ControllerJob::setConfirmed(const QMap<int, quint16> &words)
{
    m_confirmed = words;
}

QList<int> ControllerJob::writeIndexes() const
{
    // Without a confirmed image this is the plain full write, where each empty slot sends only its
    // last word.
    if (!m_confirmed)
        return FullWriteIndexes(m_device);
    // An empty slot known to be empty gets its last word, as the write to all sends it;
    // any other is erased whole, so that no digits of a revoked key stay behind.
    QList<int> indexes;
    for (int i = m_device.TableBegin(); i < m_device.TableEnd(); ++i) {
        if (i % TDevice::WordsPerSlot == 0) {
            bool empty = true;
            bool knownEmpty = true;
            for (int w = 0; w < TDevice::WordsPerSlot; ++w) {
                empty = empty && m_device.DBImage[size_t(i + w)] == TDevice::EmptyWord;
                // A word missing from the confirmed map counts as 0, so a slot is known empty only
                // when all four of its words were confirmed as EmptyWord. For example, if the
                // database slot is empty but the controller last confirmed a media ID there, all
                // four words are sent.
                knownEmpty = knownEmpty && m_confirmed->value(i + w, 0) == TDevice::EmptyWord;
            }
            if (empty && knownEmpty)
                i += TDevice::WordsPerSlot - 1;
        }
        indexes.append(i);
    }
    return indexes;
}

QStringList ControllerJob::start()
{
    m_clock.start();
    // Without a numeric ID no frame can name the controller, so the job finishes as BadId before
    // any frame is built. The clock is started first so that elapsedMs is set.
    const std::optional<int> number = ControllerNumber(m_device.ID);
    if (!number)
        return finish(Result::BadId);
    m_controller = *number;
    switch (m_command) {
    case SyncCommand::Status:
        return begin(Step::Status, {});
    case SyncCommand::Verify:
    case SyncCommand::WriteDifferences: {
        // Capacity 0 means the type has no table, so there would be no index to read or write.
        if (m_device.Capacity == 0)
            return finish(Result::NoTable);
        return begin(Step::Read, TableIndexes(m_device));
    }
    case SyncCommand::Write:
        if (m_device.Capacity == 0)
            return finish(Result::NoTable);
        // The whole-table write counts every slot as written, including empty ones that send a
        // single word.
        m_outcome.slotsWritten = m_device.Capacity;
        return begin(Step::Write, writeIndexes());
    case SyncCommand::Sync: {
        if (m_device.Capacity == 0)
            return finish(Result::NoTable);
        const QList<int> table = TableIndexes(m_device);
        // The confirmed image is used only if it covers every table index; otherwise the sync
        // reads the whole table.
        const bool whole = m_confirmed && std::all_of(table.begin(), table.end(), [&](int i) {
            return m_confirmed->contains(i);
        });
        if (!whole) {
            m_outcome.readWhole = true;
            return begin(Step::Read, table);
        }
        // CtrlImage is seeded from the confirmed words, so only the spot-check indexes are read to
        // test that they still hold.
        for (int i : table)
            m_device.CtrlImage[size_t(i)] = m_confirmed->value(i);
        m_spotCheck = true;
        return begin(Step::Read, SpotCheckIndexes(m_device));
    }
    case SyncCommand::ReadRows:
    case SyncCommand::WriteRows: {
        QList<int> rows;
        // Rows outside the table are dropped. If none remain, the job ends at once: Ok for a type
        // with a table, NoTable otherwise.
        for (int row : m_rows) {
            if (m_device.HasRow(row))
                rows.append(row);
        }
        if (rows.isEmpty())
            return finish(m_device.Capacity == 0 ? Result::NoTable : Result::Ok);
        if (m_command == SyncCommand::ReadRows)
            return begin(Step::Read, RowIndexes(m_device, rows));
        m_outcome.slotsWritten = int(rows.size());
        return begin(Step::Write, RowIndexes(m_device, rows));
    }
    }
    return finish(Result::NoTable);
}

QStringList ControllerJob::begin(Step step, const QList<int> &indexes)
{
    m_step = step;
    m_running = true;
    QStringList frames;
    const int port = m_device.PortNum;
    if (step == Step::Status) {
        frames.append(FrameST(port, m_controller));
        // The status step waits for exactly one ST answer.
        m_expected = m_pending = 1;
    } else {
        for (int i : indexes) {
            const int address = m_device.ControllerAddress(i);
            frames.append(step == Step::Read ? FrameRE(port, m_controller, address)
                                             : FrameWE(port, m_controller, address, (m_device.*m_source)[size_t(i)]));
            // Each sent index is marked as awaited; takeWord accepts one answer per marked index
            // and clears the mark.
            m_waiting[size_t(i)] = true;
        }
        // m_pending counts down as answers come. Outside the write to all, stepSlots is the number
        // of indexes divided by four, so a read of 25 rows sends 100 frames and covers 25 slots.
        m_expected = m_pending = int(indexes.size());
        // The write to all sends one word of an empty slot; every other step four a slot.
        m_stepSlots = m_command == SyncCommand::Write ? m_device.Capacity : m_expected / TDevice::WordsPerSlot;
        // wordsWritten adds up across write steps; a delta write of 3 rows adds 12.
        if (step == Step::Write)
            m_outcome.wordsWritten += m_expected;
    }
    // framesSent accumulates across steps, while expected and answered restart with each step.
    m_outcome.framesSent += int(frames.size());
    m_outcome.expected = m_expected;
    m_outcome.answered = 0;
    return frames;
}

QStringList ControllerJob::finish(Result result)
{
    m_running = false;
    m_finished = true;
    m_outcome.result = result;
    // elapsedMs is 0 only when the clock never started, that is, for a job stopped before start.
    m_outcome.elapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    return {};
}

bool ControllerJob::take(const QStringList &tokens)
{
    // Answers outside a running step, or after its last awaited one, are refused and return false.
    if (!m_running || m_pending == 0)
        return false;
    const bool taken = m_step == Step::Status ? takeStatus(tokens) : takeWord(tokens);
    if (taken) {
        ++m_outcome.answers;
        m_outcome.answered = stepAnswered();
    }
    return taken;
}

bool ControllerJob::takeStatus(const QStringList &tokens)
{
    if (tokens.size() != 3 || tokens[0] != u"ST")
        return false;
    // The three tokens are kept, joined by spaces, and this one answer completes the status step.
    m_outcome.statusText = tokens.join(u' ');
    m_pending = 0;
    return true;
}

bool ControllerJob::takeWord(const QStringList &tokens)
{
    const QLatin1String kind = m_step == Step::Read ? QLatin1String("RE") : QLatin1String("WE");
    const std::optional<WordAnswer> answer = DecodeWordAnswer(m_device, tokens, kind);
    // An answer is refused unless it is of this step's kind, lies inside the table and is still
    // awaited, so a repeated answer for the same index is refused the second time.
    if (!answer || !m_waiting[size_t(answer->imageIndex)])
        return false;
    const size_t index = size_t(answer->imageIndex);
    m_waiting[index] = false;
    --m_pending;
    m_lastIndex = answer->imageIndex;
    // Compared before it is stored: a write may send the controller image itself.
    if (m_step == Step::Write && answer->word != (m_device.*m_source)[index])
        ++m_outcome.wordsNotHeld;
    // The reported word replaces the controller image's word whether or not it matches the word
    // written.
    m_device.CtrlImage[index] = answer->word;
    m_outcome.confirmed.insert(answer->imageIndex, answer->word);
    return true;
}

QStringList ControllerJob::advance()
{
    // Nothing happens until every awaited answer of the step has come.
    if (!stepComplete())
        return {};
    m_running = false;
    switch (m_step) {
    case Step::Status:
        return finish(Result::Ok);
    case Step::Write:
        // After the delta write, only the rewritten rows are read back.
        if (m_command == SyncCommand::WriteDifferences)
            return begin(Step::Read, RowIndexes(m_device, m_rewritten));
        if (m_command == SyncCommand::Sync)
            return finish(m_outcome.wordsNotHeld == 0 ? Result::Ok : Result::Differs);
        return finish(m_outcome.wordsNotHeld == 0 ? Result::Ok : Result::Differs);
    case Step::Read:
        return afterRead();
    }
    return finish(Result::Ok);
}

QStringList ControllerJob::afterRead()
{
    // m_readsDone tells the delta write's first read of the whole table apart from its later
    // read-back.
    ++m_readsDone;
    if (m_command == SyncCommand::ReadRows)
        return finish(Result::Ok);
    if (m_command == SyncCommand::Sync)
        return afterSyncRead();
    if (m_readsDone == 1) {
        // Compared as the sync writes: a media ID the controller holds is where it holds it.
        AlignDBImage(m_device);
        m_outcome.comparison = CompareTables(m_device);
        // Verify stops after comparing, and a clean table needs no write for WriteDifferences
        // either. Otherwise each differing row is rewritten, in row order.
        if (m_command == SyncCommand::Verify || m_outcome.comparison->clean())
            return finish(m_outcome.comparison->clean() ? Result::Ok : Result::Differs);
        for (const SlotDifference &d : m_outcome.comparison->differences)
            m_rewritten.append(d.row);
        m_outcome.slotsWritten = int(m_rewritten.size());
        return begin(Step::Write, RowIndexes(m_device, m_rewritten));
    }
    // The delta write's read-back of the slots it wrote.
    m_outcome.confirmation = CompareTableRows(m_device, m_rewritten);
    // Ok requires every rewritten row to read back as the database image and every WE answer to
    // report the word that was sent.
    return finish(m_outcome.confirmation->clean() && m_outcome.wordsNotHeld == 0 ? Result::Ok : Result::Differs);
}

QStringList ControllerJob::afterSyncRead()
{
    if (m_spotCheck) {
        // The flag is cleared before judging, so the spot check runs once and a whole-table read
        // that follows goes straight to syncWrite.
        m_spotCheck = false;
        const QList<int> checked = SpotCheckIndexes(m_device);
        const bool held = std::all_of(checked.begin(), checked.end(), [&](int i) {
            // Every spot-checked word must read back exactly as it was confirmed.
            return m_outcome.confirmed.value(i) == m_confirmed->value(i);
        });
        if (!held) {
            // Changed behind our back: nothing of the confirmed image can be trusted.
            m_outcome.readWhole = true;
            return begin(Step::Read, TableIndexes(m_device));
        }
    }
    return syncWrite();
}

QStringList ControllerJob::syncWrite()
{
    // CtrlImage now holds either a whole read or a confirmed image that passed its spot check. If
    // DifferingRows finds no row to write, the job finishes Ok without sending a frame.
    AlignDBImage(m_device);
    m_outcome.comparison = CompareTables(m_device);
    m_rewritten = DifferingRows(m_device);
    m_outcome.slotsWritten = int(m_rewritten.size());
    if (m_rewritten.isEmpty())
        return finish(Result::Ok);
    return begin(Step::Write, RowIndexes(m_device, m_rewritten));
}

void ControllerJob::stop(Result reason)
{
    // A finished job keeps its result, so stopping it again changes nothing.
    if (m_finished)
        return;
    // Clearing every awaited flag, together with finish setting m_running to false, makes take
    // refuse any answer of this job that arrives late.
    for (size_t i = 0; i < m_waiting.size(); ++i)
        m_waiting[i] = false;
    // A time-out after at least one answer, counted over all steps, is reported as Incomplete
    // rather than NoAnswer.
    if (reason == Result::NoAnswer && m_outcome.answers > 0)
        reason = Result::Incomplete;
    finish(reason);
}
