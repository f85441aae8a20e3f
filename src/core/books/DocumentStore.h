#pragma once
// The document store: how every document window loads, saves, audits, un-audits and deletes a
// document. Each call is one transaction: it reverses the stored postings of a document stored
// as audited, runs the window's checks, writes header, lines and money rows, and applies the
// postings when the document is now audited. Any refusal or failure rolls the whole action
// back; nothing is ever half-posted.
//
//   Document doc = DocumentStore::load(id).value();      // or load(DJLB, DJBH)
//   ... the window edits doc.header / doc.lines / doc.moneyRows ...
//   StoreResult r = DocumentStore::save(doc, HasRight("SH", tag));
//   if (r.status == StoreResult::Refused)  show r.refusal (one message, or the error list when
//                                           r.refusal.asList; r.refusal.row/field say which cell)
//   if (r.status == StoreResult::Conflict) show r.refusal (another workstation changed it)
//   if (r.status == StoreResult::Failed)   nothing more to show: the failed statement's message
//                                           ("ExecSQL出错…"/"OpenTable出错…") went through the core
//                                           message hook already; the window keeps its state
//   r.notices: shown after a successful save ("已存在单据编号…" when the number was renewed)
//   DocumentStore::audit(id) / unaudit(id) / remove(id) answer the same way.
//
// The checks of every category (core/books/DocRefusals.h: partner, lines, sources, quantities, stock,
// settlement, what is built on a document) are installed by the store itself before its first
// action, so every path (windows, imports, tools) goes through them; a save that drops a line
// another document took is refused whoever asks. More can be added per category and action with
// addCheck (core/books/DocChecks.h has the pieces):
//   DocumentStore::addCheck(2, StoreAction::Unaudit, [](const StoreContext &c) {
//       return DocHasSettlement(c.doc.header.ID) ? Refusal::message(u"此单已付过款，不能进行反审。"_s)
//                                                : Refusal(); });
//
// The stored audited flag changes only by a conditional update (… WHERE ID=? AND SH=?), so two
// windows on one document can never post it twice: the second gets Conflict, and what an action
// reverses is what its update found. Several workstations on one PostgreSQL database: each action
// first locks what the document reads or changes (core/books/DocLocks.h), before any check reads, and
// runs again from the caller's document after a clash (RunAction, core/db/Action.h), so it behaves
// as if it ran alone.
#include "core/db/DocTypes.h"

#include <functional>

namespace kalmor {

enum class StoreAction { Save, Audit, Unaudit, Remove };

// What a check sees. For Save: the document about to be written (numbers drawn, totals set,
// header.ID 0 when new). For the others: the document as stored. The check runs inside the
// transaction after the stored postings were reversed and before any is applied, so the stored
// document counts as unaudited there.
struct StoreContext {
    StoreAction action;
    const Document &doc;
    bool asAuditor;   // Save: stored audited afterwards; Audit: true; Unaudit/Remove: false
    bool wasAudited;  // the document was stored audited before the action
};
using StoreCheck = std::function<Refusal(const StoreContext &)>;

struct StoreResult {
    enum Status { Done, Refused, Conflict, Failed };
    Status status = Failed;
    Refusal refusal;      // Refused and Conflict: what to show
    QStringList notices;  // Done: messages to show afterwards
    qint64 id = 0;        // the header ID

    bool ok() const { return status == Done; }
};

// The text of a Conflict: the document was changed or deleted by another window meanwhile.
QString DocChangedMessage();

class DocumentStore {
public:
    // A stored document by header ID, or the last header of a category with a shown number.
    static std::optional<Document> load(qint64 id);
    static std::optional<Document> load(int djlb, const QString &djbh);

    // Writes the document: a new one (header.ID 0) gets free numbers (EnsureUniqueDocNumbers;
    // a number taken by a concurrent save is renewed and the insert retried), a stored one keeps
    // its ZDBH. Header totals follow the category (SetTotalsWithPayment for 2, 3, 5, 6;
    // SumLinesToHeaderJE for 15, 16; SumLineAmountsToHeaderJE for 17, 18; SetTotalsNoPayment
    // for the other goods documents). Stored audited: reversed first. asAuditor: stored audited
    // and posted. The CBJE a window gives does not count: a line coming in at its price costs its
    // discounted amount, a line costed from stock gets it from stock (fixed by the posting when
    // applied, an estimate otherwise; see PostStock); saved again as audited, the document keeps
    // its place in the order of posting and what came after it is costed again.
    // On success doc carries the stored IDs, numbers, GUIDs, totals and line costs; otherwise
    // it is as given.
    //
    // A window acts on the document as it loaded it: with `asLoaded` the save (and with
    // `loadedVersion`, the version DJ.BBH it read, an audit, un-audit or delete) is refused with
    // Conflict, nothing written, when the stored document changed or went since. Every action
    // moves the version on (a document of an older version has none: 0). Without them (-1) the
    // action takes the document as it is stored now.
    static StoreResult save(Document &doc, bool asAuditor, bool asLoaded = false);
    static StoreResult audit(qint64 id, qint64 loadedVersion = -1);
    static StoreResult unaudit(qint64 id, qint64 loadedVersion = -1);
    // Deletes the document with its lines, money rows and tracking row, reversing it first when
    // it is stored audited.
    static StoreResult remove(qint64 id, qint64 loadedVersion = -1);

    // Checks besides the installed ones, per document category and action, run in the order
    // added after them; clearChecks takes these back (the installed ones stay).
    static void addCheck(int djlb, StoreAction action, StoreCheck check);
    static void clearChecks();

    // The postings of a category, in their order (1 applies, 0 reverses). For tests and tools;
    // the store calls it itself.
    static bool post(qint64 id, int djlb, int direction);
};

}  // namespace kalmor
