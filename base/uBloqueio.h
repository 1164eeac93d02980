#pragma once
// The period lock: dates closed to changes per company and module (table AUGC03BP).

#include "Abort.h"
#include "Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ug {

// A period closed to changes, first and last day.
struct PeriodoFechado {
    QDate inicio, fim;
};

// The periods of `empresa` locked for `module` ("CB" accounting, "LF" fiscal
// books) and those locked for every module (an empty module in the table), by
// first day; an empty `module` asks for every locked period.
std::vector<PeriodoFechado> PeriodosBloqueados(int empresa, const QString& module);

// True when `date` lies in a period locked for the active company and `module`,
// or in one locked for every module. An empty `module` asks about any lock at all.
// A locked date is told to the user ("Período bloqueado para alterações:
// dd/mm/yyyy."), so callers stop silently.
bool VerificaBloqueioAlteracao(const QDate& date, const QString& module);

// The same question without telling the user, for a run that gathers its locked
// dates and tells them once; of `empresa` when given, else the active company.
bool PeriodoBloqueado(const QDate& date, const QString& module);
bool PeriodoBloqueado(const QDate& date, const QString& module, int empresa);

// The entry lock of a run that writes many entries (the monthly routines): the
// dates it writes entries on and those of the stored entries it changes or
// takes out are noted before it writes anything, and a run that meets a period
// locked for accounting ("CB", or every module) writes and deletes nothing.
// The fiscal book's runs ask about `modulo` "" (a lock of any module).
class BloqueioLancamentos {
public:
    explicit BloqueioLancamentos(const QString& modulo = QStringLiteral("CB")) : m_modulo(modulo) {}
    // An entry of `empresa` dated `data` that the run writes, changes or removes.
    void Data(int empresa, const QDate& data);
    // The period the run was asked to cover in `empresa` (an end not given is its
    // first day): a lock anywhere in it refuses the run, whether or not a row
    // falls on a locked day, so the user's period is closed or open as a whole.
    void Periodo(int empresa, const std::optional<QDate>& de, const std::optional<QDate>& ate);
    // The stored entries `condicao` picks (over ACBM19LC, its values in `params`),
    // which the run changes or removes.
    void Lancamentos(const QString& condicao, const ctb::db::Params& params);
    // The locked periods the noted dates and periods meet, by company and first day:
    // "01/03/2024 a 31/03/2024", another company's followed by " (empresa 2)".
    QStringList Periodos() const;
    // A run that meets a locked period stops before it writes, telling which:
    // "Período bloqueado para alterações: 01/03/2024 a 31/03/2024. Nada foi lançado
    // nem excluído." ("Períodos bloqueados …" for several). Asked again after each
    // question a run asks before it writes.
    void Verificar() const;
    // Between the units of a run under way: a lock committed since stops it (see
    // PararNoBloqueio), `feito` saying what it wrote before.
    void VerificarDurante(const QString& feito) const;

private:
    QString m_modulo;
    std::map<int, std::set<QDate>> m_datas;
    std::map<int, std::set<std::pair<QDate, QDate>>> m_periodos;
};

// The sentence that names locked periods: "Período bloqueado para alterações:
// 01/03/2024 a 31/03/2024." ("Períodos bloqueados para alterações: …, …." for several).
QString TextoPeriodosBloqueados(const QStringList& periodos);

// A write the database refused as it ran because its entry's period is locked
// for accounting (the lock rule of the entry tables, schema 0050): the period
// named as a run's own check names it, "Período bloqueado para alterações:
// 01/03/2024 a 31/03/2024 (empresa 2)." (the rule's sentence gives the days and
// the company written, named only when it is not the active one); none for any
// other failure.
std::optional<QString> BloqueioNaGravacao(const std::exception& e);

// The stop of a run that met a lock committed while it was under way. Its
// message has told what stays posted: every handler lets it through without a
// closing message of its own (a count "com Sucesso" would call it a success).
class ParadaNoBloqueio : public ctb::Abort {};

// A run that met a lock committed while it was under way stops, writing nothing
// more: "<periodo> Bloqueado durante a execução. <feito> Nada mais foi lançado
// nem excluído.", `feito` saying what stays written from before the lock
// ("Documentos lançados antes do bloqueio: 1 de 3."). Raises ParadaNoBloqueio.
[[noreturn]] void PararNoBloqueio(const QString& periodo, const QString& feito);

// The chart's code change, while it lives: the shared transaction renames an
// account on the company's entries of every period, locked ones too, since a
// rename moves no amount between periods. Nothing else may write meanwhile.
class RenomeacaoDeConta {
public:
    RenomeacaoDeConta();
    ~RenomeacaoDeConta();
    RenomeacaoDeConta(const RenomeacaoDeConta&) = delete;
    RenomeacaoDeConta& operator=(const RenomeacaoDeConta&) = delete;
};

}  // namespace ug
