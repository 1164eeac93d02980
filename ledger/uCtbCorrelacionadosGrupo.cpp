// A stored correlated group in the window: found by the entry search, loaded
// into the two grids, rewritten and deleted, each write one unit of work.

#include "uCtbLancamentoCorrelacionados.h"

#include "Abort.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uCtbCorrelacionadosComum.h"
#include "uDados.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPesqCtbLanc.h"
#include "uRegistro.h"

#include <iterator>
#include <vector>

namespace ctb::ledger {

using correlacionados::inteiro;
using correlacionados::kAbortada;
using correlacionados::mostrarFalha;
using correlacionados::percorrer;

namespace {

// Index 0 is the main grid and any other index the counter grid. The loops below run 0 then 1, so
// main legs are met before counter legs; grupoCarregado and atualizarLancamentos both use that
// order.
db::DataSet* grades(TfmCtbLancamentoCorrelacionados& w, int i)
{
    return i == 0 ? static_cast<db::DataSet*>(&w.cdsCtbLctosPartida) : static_cast<db::DataSet*>(&w.cdsCtbLctosCtaPartida);
}

// The stored date of each leg of the company named, by sequence.
std::vector<QDate> datasGravadas(const std::set<int>& sequencias)
{
    // One query per sequence, for the active company. A null result adds nothing, so the list can
    // be shorter than the set and a date cannot be matched back to its leg by position. An empty
    // set gives an empty list.
    std::vector<QDate> datas;
    for (int seq : sequencias) {
        const db::Value v = ug::dmGlobal->Database1.scalar(
            QStringLiteral("select LCDATALANCAMENTO from ACBM19LC where PACODIGO = :emp and LCSEQUENCIA = :seq"),
            {{QStringLiteral("emp"), ug::dmGlobal->iEmpresaAtiva}, {QStringLiteral("seq"), seq}});
        if (!v.isNull())
            datas.push_back(v.asDate());
    }
    return datas;
}

// The lock routine tells the user itself; the operation stops silently.
void verificarDatas(const std::vector<QDate>& datas)
{
    // Stops at the first locked date, so the user gets one message however many legs are locked.
    // An empty list passes.
    for (const QDate& d : datas)
        if (ug::VerificaBloqueioAlteracao(d, QStringLiteral("CB")))
            throw Abort();
}

}  // namespace

// Main grid first, then the counter grid; the test on grupo == 0 keeps the first stored leg found.
// Rows with sequence 0 are new and do not count: with sequences 0, 41 and 42 in the main grid, the
// group comes from leg 41. The result is 0 when nothing in the window is stored.
int TfmCtbLancamentoCorrelacionados::grupoCarregado()
{
    for (int i = 0; i < 2; ++i) {
        db::DataSet& d = *grades(*this, i);
        int grupo = 0;
        percorrer(d, [&] {
            if (grupo == 0 && inteiro(d, "LCSEQUENCIA") > 0)
                grupo = inteiro(d, "LCRECODIGO");
        });
        if (grupo > 0)
            return grupo;
    }
    // Every stored leg taken out of the grids: still the loaded group.
    if (!m_carregadas.empty())
        return int(ug::CarregaNumeroInteiro(QStringLiteral("coalesce(LCRECODIGO, 0)"), QStringLiteral("ACBM19LC"),
                                            QStringLiteral("where PACODIGO = :emp and LCSEQUENCIA = :seq"),
                                            {{QStringLiteral("emp"), ug::dmGlobal->iEmpresaAtiva},
                                             {QStringLiteral("seq"), *m_carregadas.begin()}}));
    return 0;
}

// Every leg's date in the grids, then the stored date of every leg loaded (also
// of those taken out): a leg moves neither into nor out of a locked period.
void TfmCtbLancamentoCorrelacionados::verificarBloqueios()
{
    // Both sides of a date change count: a leg loaded with 31 January and retyped as 1 February
    // gives February from the grid and January from the table, and either one locked ends the
    // operation with Abort. The stored dates are read only after the grid dates have passed.
    std::vector<QDate> datas;
    for (int i = 0; i < 2; ++i) {
        db::DataSet& d = *grades(*this, i);
        percorrer(d, [&] { datas.push_back(d.fieldByName(QStringLiteral("LCDATALANCAMENTO")).asDate()); });
    }
    verificarDatas(datas);
    verificarDatas(datasGravadas(m_carregadas));
}

// Replaces what the window shows with the legs of one group of the active company. With verificar
// false the field rules are suspended for the load. A code with no rows leaves the window as Novo
// left it.
void TfmCtbLancamentoCorrelacionados::CarregarGrupo(int codigo, bool verificar)
{
    Novo();
    // The order matters: below, the values are taken by position, 12 for LCCONTRAPARTIDASEQ and 13
    // for LCSEQUENCIA. LCTIPO is added to the select after these fourteen and so arrives at
    // position 14; it has no grid field to fill. A new field placed before the end shifts those
    // positions.
    static const char* const campos[] = {"PCCODIGO",        "LCLOTE",         "CCCODIGO",         "LCVALORDEBITO",
                                         "LCVALORCREDITO",  "LCDOCUMENTO",    "HCCODIGO",         "LCHISTORICO",
                                         "LCDATALANCAMENTO", "LCID",          "PACODIGO",         "LCRECODIGO",
                                         "LCCONTRAPARTIDASEQ", "LCSEQUENCIA"};
    QStringList colunas;
    for (const char* c : campos)
        colunas << QLatin1String(c);
    // Read whole first: the field rules run their own statements while the rows go in.
    std::vector<std::vector<db::Value>> linhas;
    {
        db::Statement s(ug::dmGlobal->Database1, QStringLiteral("select ") + colunas.join(QStringLiteral(", "))
                                                     + QStringLiteral(", LCTIPO from ACBM19LC where PACODIGO = :emp and "
                                                                      "LCRECODIGO = :cod order by LCSEQUENCIA"));
        s.setParam(QStringLiteral("emp"), ug::dmGlobal->iEmpresaAtiva);
        s.setParam(QStringLiteral("cod"), codigo);
        s.execute();
        while (s.fetch()) {
            std::vector<db::Value> v;
            // Runs one past the list on purpose, to read the extra LCTIPO column.
            for (int i = 0; i <= int(std::size(campos)); ++i)
                v.push_back(s.value(i));
            linhas.push_back(std::move(v));
        }
    }
    // Set just before the guard that clears it again. The guard's destructor runs on a normal end
    // and on an exception alike, so a refused leg cannot leave the rules suspended or the grids
    // with their controls disabled.
    m_semRegras = !verificar;
    struct Volta {
        TfmCtbLancamentoCorrelacionados& w;
        bool& semRegras;
        ~Volta()
        {
            semRegras = false;
            w.m_alterado = false;  // the legs as loaded
            for (int i = 0; i < 2; ++i) {
                db::DataSet& d = *grades(w, i);
                // A leg the checks refused is not half loaded.
                if (d.isEditing())
                    d.cancel();
                d.enableControls();
                if (!d.isEmpty())
                    d.first();
            }
        }
    } volta{*this, m_semRegras};
    cdsCtbLctosPartida.disableControls();
    cdsCtbLctosCtaPartida.disableControls();
    for (const auto& linha : linhas) {
        // A counter leg carries the sequence of a main leg, or its type when the
        // group has no main leg to point at.
        const bool ctaPartida = (!linha[12].isNull() && linha[12].asInt() != 0) || linha[14].asString().trimmed() == u"C";
        // With LCCONTRAPARTIDASEQ 41 a leg goes to the counter grid whatever its type; with 0 or
        // null it goes there only if LCTIPO is C, otherwise to the main grid. Rows arrive by
        // sequence, so each grid keeps that order.
        db::DataSet& d = ctaPartida ? static_cast<db::DataSet&>(cdsCtbLctosCtaPartida) : cdsCtbLctosPartida;
        d.append();
        for (int i = 0; i < int(std::size(campos)); ++i) {
            db::Field& f = d.fieldByName(QLatin1String(campos[i]));
            // Codes stored null are 0 in the grids.
            if (linha[i].isNull() && f.dataType() == db::FieldType::Integer)
                f.setAsInteger(0);
            else
                f.setValue(linha[i]);
        }
        d.post();
        // Recorded only after the post. A leg whose post fails is in neither the grid nor this
        // set; were it in the set alone, atualizarLancamentos would take it for a removed leg and
        // delete it.
        m_carregadas.insert(int(linha[13].asInt()));
    }
}

// Stored legs rewritten by sequence, new legs inserted into the group, stored legs
// taken out of the grids deleted with their links, and the audit line: one unit.
void TfmCtbLancamentoCorrelacionados::atualizarLancamentos(int grupo)
{
    // A leg copied out of its grid, so that the writes do not depend on where the grid cursor
    // stands. The grid and bookmark lead back to the row once a new leg has its sequence;
    // sequencia is 0 until then.
    struct Perna {
        db::DataSet* grade;
        db::Bookmark linha;
        ug::DadosLancamento dados;
        int sequencia;
        int grupo;
        QString id;
    };
    std::vector<Perna> pernas;
    std::set<int> presentes;
    for (int i = 0; i < 2; ++i) {
        db::DataSet* d = grades(*this, i);
        percorrer(*d, [&] {
            pernas.push_back({d, d->bookmark(), correlacionados::dadosPerna(*d, i == 0 ? QStringLiteral("P") : QStringLiteral("C")),
                              inteiro(*d, "LCSEQUENCIA"), inteiro(*d, "LCRECODIGO"),
                              d->fieldByName(QStringLiteral("LCID")).asString()});
            presentes.insert(pernas.back().sequencia);
        });
    }
    // Loaded legs that are in neither grid now. With 41, 42 and 43 loaded and rows 41, 43 and a
    // new 0 in the grids, only 42 is listed. The 0 of new rows does no harm, because the loop
    // walks the loaded sequences.
    std::vector<int> retiradas;
    for (int seq : m_carregadas)
        if (!presentes.count(seq))
            retiradas.push_back(seq);
    const int empresa = ug::dmGlobal->iEmpresaAtiva;
    const db::Params chave{{QStringLiteral("cod"), grupo}, {QStringLiteral("emp"), empresa}};
    std::vector<Gravada> gravadas;
    try {
        db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
        // Every link row of the group carries the sequence of its first leg.
        const int primeira = int(ug::CarregaNumeroInteiro(QStringLiteral("first 1 coalesce(LCCONTRAPARTIDASEQ, 0)"),
                                                          QStringLiteral("ACBM19LCRE"),
                                                          QStringLiteral("where LCRECODIGO = :cod and PACODIGO = :emp "
                                                                         "order by LCCODIGO"),
                                                          chave));
        // Points into pernas, which must not grow from here on: a reallocation would leave the
        // pointer dangling.
        const ug::DadosLancamento* ultima = nullptr;
        for (Perna& p : pernas) {
            const bool partida = p.grade == &cdsCtbLctosPartida;
            if (partida && ug::dmGlobal->bDetectarErroSQL)
                ug::MostraAviso(QStringLiteral("LCRECODIGO=") + QString::number(p.grupo), false);
            // A positive sequence means the leg is already stored and is rewritten in place;
            // otherwise it is inserted, linked and given the group, in that order, because the
            // link and the update both need the new sequence.
            if (p.sequencia > 0) {
                ug::CtbAtualizarLancamentoCorrelacionado(p.dados, p.sequencia, p.id);
            } else {
                // This value decides the grid on the next load. In a group whose first leg is 41,
                // a new counter leg stores 41 and returns to the counter grid, while a new main
                // leg stores 0.
                p.dados.contraPartidaSequencia = partida ? 0 : primeira;
                p.sequencia = ug::InserirCtbLancamento(p.dados);
                ug::CtbInserirRegistroCorrelacionado(empresa, p.sequencia, primeira);
                // Gives the new leg its group code. CarregarGrupo and Excluir select legs by
                // LCRECODIGO, so without it the leg would be missed by both.
                ug::dmGlobal->Database1.execute(
                    QStringLiteral("update ACBM19LC set LCRECODIGO = :cod where PACODIGO = :emp and LCSEQUENCIA = :seq"),
                    {{QStringLiteral("cod"), grupo}, {QStringLiteral("emp"), empresa}, {QStringLiteral("seq"), p.sequencia}});
                // Only new legs are collected; their rows are marked after the unit of work, not
                // while it is still open.
                gravadas.push_back({p.grade, p.linha, p.sequencia, p.dados.contraPartidaSequencia});
            }
            if (partida)
                ultima = &p.dados;
        }
        // Deleted last: new legs above found the group through the first leg's link.
        for (int seq : retiradas)
            ug::CtbExcluirLancamentoCorrelacionado(empresa, seq);
        // The audit line takes lot and date from the last main leg written. If the main grid is
        // empty, this default record stands in, so the line is still written.
        const ug::DadosLancamento semPartida;
        const ug::DadosLancamento& u = ultima ? *ultima : semPartida;
        ug::GravaLog(ug::dmGlobal->IbUserName,
                     QStringLiteral("Lançamento(s) Correlacionado(s) atualizado(s):") + QString::number(grupo),
                     QStringLiteral("Lote: ") + QString::number(u.lote) + QStringLiteral(" Data Lcto.: ")
                         + u.data.toString(QStringLiteral("dd/MM/yyyy")),
                     QStringLiteral("ACBM19LC"));
        unidade.commit();
    } catch (const std::exception& e) {
        mostrarFalha(e);
    }
    ug::dmGlobal->IBTransaction1().commitRetaining();
    // Forgotten once deleted, so that the next save does not list them as removed again.
    for (int seq : retiradas)
        m_carregadas.erase(seq);
    marcarGravadas(gravadas, grupo);
    ug::MostraAviso(QStringLiteral("Lançamentos Atualizados com Sucesso!"), false);
}

// Deletes the whole stored group after a confirmation, then clears the window. Any answer but Sim
// leaves everything as it was. If no leg is stored, there is nothing to delete and only the
// clearing happens.
void TfmCtbLancamentoCorrelacionados::Excluir()
{
    const QString resposta = ug::MostraPergunta(
        QStringLiteral("Confirma exlusão dos Lançamentos Contábeis Correlacionados?"), {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não");
    if (resposta.trimmed() != u"Sim")
        return;
    // Edits still open are settled before the cursor moves and the rows are read below.
    ug::SalvarAlteracoes(cdsCtbLctosPartida);
    ug::SalvarAlteracoes(cdsCtbLctosCtaPartida);
    // Used only in the audit line, from the first main leg. With an empty main grid the line shows
    // lot 0 and no date, since an invalid QDate formats as empty text.
    int lote = 0;
    QDate data;
    if (!cdsCtbLctosPartida.isEmpty()) {
        cdsCtbLctosPartida.first();
        lote = inteiro(cdsCtbLctosPartida, "LCLOTE");
        data = cdsCtbLctosPartida.fieldByName(QStringLiteral("LCDATALANCAMENTO")).asDate();
    }
    const int grupo = grupoCarregado();
    if (grupo > 0) {
        const int empresa = ug::dmGlobal->iEmpresaAtiva;
        const db::Params chave{{QStringLiteral("cod"), grupo}, {QStringLiteral("emp"), empresa}};
        // The group as stored, also legs the grids no longer show.
        std::set<int> sequencias;
        {
            db::Statement s(ug::dmGlobal->Database1,
                            QStringLiteral("select LCSEQUENCIA from ACBM19LC where PACODIGO = :emp and LCRECODIGO = :cod"));
            s.setParams(chave);
            s.execute();
            while (s.fetch())
                sequencias.insert(int(s.value(0).asInt()));
        }
        // Stored and grid dates are checked together, so a leg is refused if either its saved or
        // its retyped date is locked. The check stands before the try block, so its Abort does not
        // reach the handler that displays a failure.
        std::vector<QDate> datas = datasGravadas(sequencias);
        for (int i = 0; i < 2; ++i) {
            db::DataSet& d = *grades(*this, i);
            percorrer(d, [&] { datas.push_back(d.fieldByName(QStringLiteral("LCDATALANCAMENTO")).asDate()); });
        }
        verificarDatas(datas);
        try {
            db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
            for (int seq : sequencias)
                ug::CtbExcluirLancamentoCorrelacionado(empresa, seq);
            // Links whose leg was already gone.
            ug::dmGlobal->Database1.execute(
                QStringLiteral("delete from ACBM19LCRE where LCRECODIGO = :cod and PACODIGO = :emp"), chave);
            ug::GravaLog(ug::dmGlobal->IbUserName,
                         QStringLiteral("Lançamento(s) Correlacionado(s) excluído(s):") + QString::number(grupo),
                         QStringLiteral("Lote: ") + QString::number(lote) + QStringLiteral(" Data Lcto.: ")
                             + data.toString(QStringLiteral("dd/MM/yyyy")),
                         QStringLiteral("ACBM19LC"));
            unidade.commit();
        } catch (const std::exception& e) {
            mostrarFalha(e);
        }
        ug::dmGlobal->IBTransaction1().commitRetaining();
    }
    Novo();
}

// The user picks any one leg and the whole group it belongs to is loaded. A cancelled search
// leaves the window untouched.
void TfmCtbLancamentoCorrelacionados::Pesquisar()
{
    int sequencia = 0;
    if (!SelecionaCtbLancamento(sequencia))
        return;
    // coalesce turns a null group code into 0, so a leg stored without a group takes the same path
    // as one with code 0.
    const int grupo = int(ug::CarregaNumeroInteiro(QStringLiteral("coalesce(LCRECODIGO, 0)"), QStringLiteral("ACBM19LC"),
                                                   QStringLiteral("where LCSEQUENCIA = :seq"),
                                                   {{QStringLiteral("seq"), sequencia}}));
    if (grupo <= 0)
        ug::MostraAviso(kAbortada + QStringLiteral("Lançamento não possui registros correlacionados!"), true);
    CarregarGrupo(grupo, true);
}

}  // namespace ctb::ledger
