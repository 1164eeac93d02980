// The rules of the journal-entry dataset quCtbLanc: defaults of a new entry, the
// field rules as the user types, the checks before a post, the mirrored
// contra-entry, the audit lines and the delete of a mirror.
#include "uDataCtb.h"

#include "Abort.h"
#include "PtBr.h"
#include "Statement.h"
#include "Today.h"
#include "uBloqueio.h"
#include "uDados.h"
#include "uDataCtbRegras.h"
#include "uLancamento.h"
#include "uMensagens.h"
#include "uValores.h"

namespace ctb::frame {

using namespace ctb::db;

namespace {

const QString ContaInvalida = ug::ContaInvalida();

// The entry's account, and its contra account when it has one, are analytic
// accounts of the chart as it is when the entry is saved, whatever they were
// when typed.
bool contasAnaliticas(DataSet& d)
{
    const qint64 contra = d.fieldByName("LCCONTRAPARTIDA").asInteger();
    const ContaLida conta = lerConta(d.fieldByName("PCCODIGO").asInteger());
    return conta.found && conta.tipo == u"A" && (contra == 0 || lerConta(contra).tipo == u"A");
}

// "Lote: 7 Data Lcto.: 07/03/2024 Valor R$100,00 D"
QString detalheAuditoria(DataSet& d)
{
    QString valor;
    const Currency debito = ug::Trunc2Casas(d.fieldByName("LCVALORDEBITO").asCurrency());
    const Currency credito = ug::Trunc2Casas(d.fieldByName("LCVALORCREDITO").asCurrency());
    if (!debito.isZero())
        valor = ptbr::formatNumber(d.fieldByName("LCVALORDEBITO").asCurrency(), QStringLiteral("###,###,##0.00"))
                + QStringLiteral(" D");
    else if (!credito.isZero())
        valor = ptbr::formatNumber(d.fieldByName("LCVALORCREDITO").asCurrency(), QStringLiteral("###,###,##0.00"))
                + QStringLiteral(" C");
    return QStringLiteral("Lote: ") + d.fieldByName("LCLOTE").asString() + QStringLiteral(" Data Lcto.: ")
           + ptbr::formatDate(d.fieldByName("LCDATALANCAMENTO").asDate(), QStringLiteral("dd/mm/yyyy"))
           + QStringLiteral(" Valor R$") + valor;
}

// An amount as typed in pt-BR, truncated to two places.
void valorDigitado(Field& f, const QString& text)
{
    const auto v = ptbr::parseNumber(text);
    if (!v)
        ug::MostraAviso(QStringLiteral("Valor %1 inválido.").arg(text), true);
    f.setValue(ug::Trunc2Casas(*v));
}

// The stored posting date of the active company's entry `sequencia` on `conta`
// (invalid when there is none).
QDate dataGuardada(const Value& sequencia, const Value& conta)
{
    Statement s(ug::dmGlobal->Database1, QStringLiteral("select LCDATALANCAMENTO from ACBM19LC where PACODIGO = :e "
                                                         "and LCSEQUENCIA = :s and PCCODIGO = :c"));
    s.setParams({{QStringLiteral("e"), ug::dmGlobal->iEmpresaAtiva},
                 {QStringLiteral("s"), sequencia},
                 {QStringLiteral("c"), conta}});
    s.execute();
    return s.fetch() ? s.value(0).asDate() : QDate();
}

}  // namespace

const QStringList& ColunasDoEspelho()
{
    static const QStringList colunas{
        QStringLiteral("PCCODIGO"),         QStringLiteral("LCLOTE"),           QStringLiteral("CCCODIGO"),
        QStringLiteral("LCVALORDEBITO"),    QStringLiteral("LCVALORCREDITO"),   QStringLiteral("LCCONTRAPARTIDA"),
        QStringLiteral("LCCONTRAPARTIDASEQ"), QStringLiteral("LCDATAINCLUSAO"), QStringLiteral("LCDATALANCAMENTO"),
        QStringLiteral("LCDOCUMENTO"),      QStringLiteral("HCCODIGO"),         QStringLiteral("LCHISTORICO")};
    return colunas;
}

QString ColunasLidasDoEspelho()
{
    QString sql;
    for (const QString& c : ColunasDoEspelho())
        sql += QStringLiteral(", esp.%1 as ESPELHO_%1").arg(c);
    return sql;
}

QString JuncaoDoEspelho()
{
    return QStringLiteral(" left join ACBM19LC esp on esp.LCSEQUENCIA = lanc.LCCONTRAPARTIDASEQ "
                          "and esp.PACODIGO = lanc.PACODIGO and esp.PCCODIGO = lanc.LCCONTRAPARTIDA");
}

void TdmCtb::defineLancRules()
{
    Query& q = quCtbLanc;

    // ---- field rules
    q.fieldByName("PCCODIGO").onChange = [](Field& f) {
        if (f.isNull())
            return;
        const ContaLida c = lerConta(f.asInteger());
        if (!c.found || c.tipo != u"A") {
            f.clear();
            ug::MostraAviso(ContaInvalida, true);
        }
        DataSet& d = f.dataSet();
        d.fieldByName("PCDESCRICAO").setValue(c.descricao);
        d.fieldByName("PACODIGO").setValue(c.empresa);
        if (c.centroCusto > 0)
            d.fieldByName("CCCODIGO").setValue(c.centroCusto);
        d.fieldByName("PCSALDO").setValue(c.saldo);
        d.fieldByName("PCTIPO").setValue(c.tipo);
    };
    q.fieldByName("LCCONTRAPARTIDA").onChange = [](Field& f) {
        DataSet& d = f.dataSet();
        if (f.isNull() || f.asInteger() == 0) {
            d.fieldByName("LCCONTRAPARTIDADESCRICAO").clear();
            return;
        }
        const ContaLida c = lerConta(f.asInteger());
        if (!c.found || c.tipo != u"A") {
            f.clear();
            ug::MostraAviso(ContaInvalida, true);
        }
        d.fieldByName("LCCONTRAPARTIDADESCRICAO").setValue(c.descricao);
    };
    q.fieldByName("CCCODIGO").onChange = [](Field& f) {
        DataSet& d = f.dataSet();
        if (f.asString().trimmed().isEmpty()) {
            d.fieldByName("CCDESCRICAO").clear();
            return;
        }
        const auto descricao = descricaoCentroCusto(f.value());
        if (!descricao)
            ug::MostraAviso(QStringLiteral("Centro de Custo Inválido!"), true);
        d.fieldByName("CCDESCRICAO").setValue(*descricao);
    };
    q.fieldByName("HCCODIGO").onChange = [](Field& f) {
        if (f.isNull() || f.asInteger() <= 0)
            return;
        Statement s(ug::dmGlobal->Database1, QStringLiteral("select HCDESCRICAO from ACBC16HC where HCCODIGO = :c"));
        s.setParam(QStringLiteral("c"), f.value());
        s.execute();
        if (!s.fetch())
            ug::MostraAviso(QStringLiteral("Histórico Inválido"), true);
        const QString padrao = s.value(0).asString();
        s.close();
        Field& historico = f.dataSet().fieldByName("LCHISTORICO");
        historico.setValue(historico.asString() + u' ' + padrao);
    };
    q.fieldByName("LCDATALANCAMENTO").onChange = [](Field& f) {
        if (f.isNull() || !ug::dmGlobal->LoteDoDiaNoLancamento())
            return;
        const int dia = f.asDate().day();
        f.dataSet().fieldByName("LCLOTE").setValue(dia);
        f.dataSet().fieldByName("LCDOCUMENTO").setValue(QStringLiteral("%1").arg(dia, 2, 10, QChar(u'0')));
    };
    q.fieldByName("LCVALORDEBITO").onSetText = valorDigitado;
    q.fieldByName("LCVALORCREDITO").onSetText = valorDigitado;
    q.fieldByName("LCDATAINCLUSAO").onSetText = ValidaData;
    q.fieldByName("LCDATALANCAMENTO").onSetText = ValidaData;
    q.fieldByName("LCID").onGetText = [](Field& f, QString& text, bool) {
        const QString id = f.asString();
        text = id == u"N" ? QStringLiteral("Normal") : id == u"E" ? QStringLiteral("Encerramento") : QString();
    };

    // ---- new record, in this order
    q.onNewRecord = [this](DataSet& d) {
        d.fieldByName("LCID").setValue("N");
        d.fieldByName("LCLOTE").setValue(UltimoLoteLancamento);
        d.fieldByName("LCDATALANCAMENTO").setValue(UltimaDataLancamento);
        for (const char* name : {"LCVALORDEBITO", "LCVALORCREDITO", "LCCONTRAPARTIDASEQ", "LCCONTRAPARTIDA"})
            d.fieldByName(QString::fromLatin1(name)).setValue(0);
        d.fieldByName("LCDATAINCLUSAO").setValue(ctb::today());
        if (ContaRepetida > 0)
            d.fieldByName("PCCODIGO").setValue(ContaRepetida);
        if (ContraPartidaRepetida > 0)
            d.fieldByName("LCCONTRAPARTIDA").setValue(ContraPartidaRepetida);
        hook(d, "ONNEWRECORD");
    };

    // ---- before post: the checks in order, the mirror, the hook, the audit line.
    // The row, its mirror and the audit line share the post's savepoint.
    q.beforePost = [this](DataSet& d) {
        const bool inserting = d.state() == DataSetState::Insert;
        m_antesDoPost = {d.fieldByName("LCCONTRAPARTIDASEQ").value(), d.fieldByName("LCTIPO").value(),
                         d.fieldByName("LCCONTRAPARTIDA").value()};
        // An entry moves neither into nor out of a locked period.
        const QDate data = d.fieldByName("LCDATALANCAMENTO").asDate();
        const QDate anterior = d.fieldByName("LCDATALANCAMENTO").oldValue().asDate();
        if (ug::VerificaBloqueioAlteracao(data, QStringLiteral("CB"))
            || (!inserting && anterior != data && ug::VerificaBloqueioAlteracao(anterior, QStringLiteral("CB"))))
            throw ctb::Abort();
        d.fieldByName("PACODIGO").setValue(ug::dmGlobal->iEmpresaAtiva);
        if (!data.isValid() || ug::dmGlobal->dDataProcessamento > data)
            ug::MostraAviso(QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento."),
                            true);
        if (!contasAnaliticas(d))
            ug::MostraAviso(ContaInvalida, true);
        if (d.fieldByName("PCCODIGO").asInteger() == d.fieldByName("LCCONTRAPARTIDA").asInteger())
            ug::MostraAviso(QStringLiteral("Contra partida deve ser diferente da conta do lançamento."), true);
        const Currency debito = d.fieldByName("LCVALORDEBITO").asCurrency();
        const Currency credito = d.fieldByName("LCVALORCREDITO").asCurrency();
        if (debito.sign() <= 0 && credito.sign() <= 0)
            ug::MostraAviso(QStringLiteral("Valor de débito e/ou crédito inválidos."), true);
        const qint64 centro = d.fieldByName("CCCODIGO").asInteger();
        if (centro > 0 && ug::ContadorDados(QStringLiteral("CCCODIGO"), QStringLiteral("Augc19cc"), centro) == 0)
            ug::MostraAviso(QStringLiteral("Centro de Custo informado é inválido!"), true);
        const QString obrigatorio =
            ug::CarregaDado(QStringLiteral("PCCCUSTOOBRIG"), QStringLiteral("ACBC15PC"),
                            QStringLiteral("where PACODIGO = :e and PCCODIGO = :c"),
                            {{QStringLiteral("e"), d.fieldByName("PACODIGO").value()},
                             {QStringLiteral("c"), d.fieldByName("PCCODIGO").value()}});
        if (obrigatorio.trimmed() == u"S" && centro == 0)
            ug::MostraAviso(
                QStringLiteral("Aviso: operação abortada!\rCentro de Custo Obrigatório para Lançamento."), true);
        if (debito.sign() > 0 && credito.sign() > 0)
            ug::MostraAviso(
                QStringLiteral("Não é possível salvar lançamento com Valor de Débito e Crédito maior que zero!"), true);
        if (d.fieldByName("LCCONTRAPARTIDA").isNull())
            d.fieldByName("LCCONTRAPARTIDA").setValue(0);
        UltimaDataLancamento = data;
        UltimoLoteLancamento = int(d.fieldByName("LCLOTE").asInteger());
        UltimaContaLancamento = int(d.fieldByName("PCCODIGO").asInteger());
        UltimaContraPartidaLancamento = int(d.fieldByName("LCCONTRAPARTIDA").asInteger());
        if (d.fieldByName("LCCONTRAPARTIDA").asInteger() > 0) {
            d.fieldByName("LCCONTRAPARTIDASEQ").setValue(VerificaLancamentoContraPartida());
            // Again after the mirror's question: another clerk may have changed the
            // chart while it waited (the savepoint undoes the mirror's rewrite).
            if (!contasAnaliticas(d))
                ug::MostraAviso(ContaInvalida, true);
        }
        hook(d, "BEFOREPOST");
        audit((inserting ? QStringLiteral("Lançamento Incluído:") : QStringLiteral("Lançamento Alterado:"))
                  + d.fieldByName("LCSEQUENCIA").asString(),
              detalheAuditoria(d), QStringLiteral("ACBM19LC"));
    };
    // A failed write undid the mirror with the row: the row forgets it too, so
    // that saving again writes the mirror again.
    q.onPostError = [this](DataSet& d, const std::exception& e) {
        d.fieldByName("LCCONTRAPARTIDASEQ").setValue(m_antesDoPost.sequencia);
        d.fieldByName("LCTIPO").setValue(m_antesDoPost.tipo);
        // Refused over another clerk's change: the mirror, when listed, shows what
        // is stored now.
        if (dynamic_cast<const RecordChangedError*>(&e) && m_antesDoPost.sequencia.asInt() > 0)
            d.refreshRowsWhere(QStringLiteral("LCSEQUENCIA"), m_antesDoPost.sequencia);
        return DataAction::Fail;
    };
    q.afterPost = [](DataSet& d) {
        commit();
        d.refresh();
        // The mirror, when listed, shows what its update wrote, and the rows naming
        // this one read it as saved: the next save of either compares with that.
        if (const Value espelho = d.fieldByName("LCCONTRAPARTIDASEQ").value(); espelho.asInt() > 0)
            d.refreshRowsWhere(QStringLiteral("LCSEQUENCIA"), espelho);
        d.refreshRowsWhere(QStringLiteral("LCCONTRAPARTIDASEQ"), d.fieldByName("LCSEQUENCIA").value());
        hook(d, "AFTERPOST");
    };

    // ---- delete
    q.beforeDelete = [this](DataSet& d) {
        if (ug::VerificaBloqueioAlteracao(d.fieldByName("LCDATALANCAMENTO").asDate(), QStringLiteral("CB")))
            throw ctb::Abort();
        ContraPartidaExcluida = {d.fieldByName("LCCONTRAPARTIDA").asString(),
                                 d.fieldByName("LCCONTRAPARTIDASEQ").asString(),
                                 QString::number(ug::dmGlobal->iEmpresaAtiva)};
        m_excluida = d.fieldByName("LCSEQUENCIA").value();
        hook(d, "BEFOREDELETE");
        audit(QStringLiteral("Lançamento Excluído:") + d.fieldByName("LCSEQUENCIA").asString(), detalheAuditoria(d),
              QStringLiteral("ACBM19LC"));
    };
    q.afterDelete = [this](DataSet& d) {
        commit();
        // The rows naming the deleted one read it gone.
        d.refreshRowsWhere(QStringLiteral("LCCONTRAPARTIDASEQ"), m_excluida);
        if (ContraPartidaExcluida.sequencia.toLongLong() > 0
            && ug::MostraPergunta(QStringLiteral("Deseja excluir contra partida?\rEste procedimento poderá levar alguns "
                                                 "segundos para a \ra atualização da pesquisa corrente."),
                                  {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
                   == u"Sim"
            && ExcluirLancamentoContraPartida(ContraPartidaExcluida.conta, ContraPartidaExcluida.sequencia,
                                              ContraPartidaExcluida.empresa)) {
            auto& query = static_cast<Query&>(d);
            if (!query.sql().toLower().contains(QStringLiteral("lanc.pccodigo is null"))) {
                // Hide the deleted mirror without a new search; earlier ones stay hidden.
                const Bookmark here = d.bookmark();
                const QString cond = QStringLiteral("LCSEQUENCIA <> ") + ContraPartidaExcluida.sequencia;
                d.setFilter(d.filtered() && !d.filter().isEmpty() ? d.filter() + QStringLiteral(" and ") + cond : cond);
                d.setFiltered(true);
                if (here.isValid())
                    d.gotoBookmark(here);
            }
        }
        hook(d, "AFTERDELETE");
    };
}

int TdmCtb::VerificaLancamentoContraPartida()
{
    Query& q = quCtbLanc;
    auto f = [&](const char* name) -> Field& { return q.fieldByName(QString::fromLatin1(name)); };
    if (f("LCCONTRAPARTIDASEQ").asInteger() < 1) {
        f("LCTIPO").setValue("P");
        ug::DadosLancamento m;
        m.conta = int(f("LCCONTRAPARTIDA").asInteger());
        m.lote = int(f("LCLOTE").asInteger());
        m.historico = f("LCHISTORICO").asString();
        m.debito = f("LCVALORCREDITO").asCurrency();
        m.credito = f("LCVALORDEBITO").asCurrency();
        m.data = f("LCDATALANCAMENTO").asDate();
        m.documento = f("LCDOCUMENTO").asString();
        m.contraPartida = int(f("PCCODIGO").asInteger());
        m.contraPartidaSequencia = int(f("LCSEQUENCIA").asInteger());
        m.empresa = ug::dmGlobal->iEmpresaAtiva;
        m.historicoCodigo = int(f("HCCODIGO").asInteger());
        m.centroCusto = f("CCCODIGO").isNull() ? -1 : int(f("CCCODIGO").asInteger());
        m.tipo = QStringLiteral("C");
        m.movimentoTipo = f("LCMOVIMENTOTIPO").asString();
        return ug::InserirCtbLancamento(m);
    }
    const int atual = int(f("LCCONTRAPARTIDASEQ").asInteger());
    if (ug::MostraPergunta(QStringLiteral("Deseja atualizar o lançamento de contra partida?\rCaso você esteja visualizando "
                                          "todos os lançamentos, \rrealize novamente a pesquisa para atualização dos "
                                          "registros."),
                           {QStringLiteral("Sim"), QStringLiteral("Não")},
                           // Either answer goes on posting the row: unanswered, the post stops.
                           ctb::ui::msg::Unanswered::stopsTheOperation())
        != u"Sim")
        return atual;
    // The mirror as it was stored before the rewrite, to compare with the window's read.
    QStringList anteriores;
    for (const QString& c : ColunasDoEspelho())
        anteriores << QStringLiteral("old.") + c;
    const QString sql = QStringLiteral(
        "update ACBM19LC set PCCODIGO = :contra, LCLOTE = :lote, CCCODIGO = :cc, LCVALORDEBITO = :debito, "
        "LCVALORCREDITO = :credito, LCCONTRAPARTIDA = :conta, LCCONTRAPARTIDASEQ = :seq, LCDATAINCLUSAO = :inclusao, "
        "LCDATALANCAMENTO = :data, LCDOCUMENTO = :doc, HCCODIGO = :hc, LCHISTORICO = :hist "
        "where PACODIGO = :empresa and LCSEQUENCIA = :contraseq and PCCODIGO = :contraanterior returning ")
        + anteriores.join(QStringLiteral(", "));
    const Value contraAnterior =
        f("LCCONTRAPARTIDA").oldValue().isNull() ? f("LCCONTRAPARTIDA").value() : f("LCCONTRAPARTIDA").oldValue();
    // The mirror's own period, which may not be this row's: it leaves no locked
    // one (its new date, this row's, was checked with the row), read after the
    // answer so that a lock committed while the question waited counts.
    if (ug::VerificaBloqueioAlteracao(dataGuardada(atual, contraAnterior), QStringLiteral("CB")))
        throw ctb::Abort();
    Statement s(ug::dmGlobal->Database1, sql);
    s.setParams({{QStringLiteral("contra"), f("LCCONTRAPARTIDA").value()},
                 {QStringLiteral("lote"), f("LCLOTE").value()},
                 {QStringLiteral("cc"), f("CCCODIGO").asInteger() > 0 ? f("CCCODIGO").value() : Value()},
                 {QStringLiteral("debito"), f("LCVALORCREDITO").value()},
                 {QStringLiteral("credito"), f("LCVALORDEBITO").value()},
                 {QStringLiteral("conta"), f("PCCODIGO").value()},
                 {QStringLiteral("seq"), f("LCSEQUENCIA").value()},
                 {QStringLiteral("inclusao"), f("LCDATAINCLUSAO").value()},
                 {QStringLiteral("data"), f("LCDATALANCAMENTO").value()},
                 {QStringLiteral("doc"), f("LCDOCUMENTO").value()},
                 {QStringLiteral("hc"), f("HCCODIGO").value()},
                 {QStringLiteral("hist"), f("LCHISTORICO").value()},
                 {QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                 {QStringLiteral("contraseq"), atual},
                 {QStringLiteral("contraanterior"), contraAnterior}});
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAviso(sql, false);
    s.execute();
    // Rewritten only as the window read it with the row (as a dataset save is):
    // another clerk's change or delete since refuses the row's save too, and the
    // post's savepoint undoes the rewrite. A mirror already missing then is told.
    const bool lido = !f("ESPELHO_PCCODIGO").isNull();
    const bool achado = s.rowsAffected() > 0;
    bool igual = lido == achado;
    for (int i = 0; igual && achado && i < ColunasDoEspelho().size(); ++i) {
        const Field& lida = q.fieldByName(QStringLiteral("ESPELHO_") + ColunasDoEspelho()[i]);
        igual = sameStored(lida.coerce(s.value(i)), lida.value());
    }
    if (!igual)
        throw RecordChangedError(QStringLiteral("Lançamento de contra partida %1").arg(atual));
    if (!achado)
        ug::MostraAviso(QStringLiteral("Lançamento de contra partida não encontrado: a contra partida não foi "
                                       "atualizada."),
                        false);
    return atual;
}

bool TdmCtb::ExcluirLancamentoContraPartida(const QString& conta, const QString& sequencia, const QString& empresa)
{
    const QString mark = QStringLiteral("[TdmCtb.ExcluirLancamentoContraPartida]");
    ug::Log(mark, QStringLiteral("***INICIO"));
    // The mirror keeps a locked period of its own, whatever this row's was.
    if (ug::VerificaBloqueioAlteracao(dataGuardada(sequencia.toLongLong(), conta.toLongLong()), QStringLiteral("CB"))) {
        ug::Log(mark, QStringLiteral("***FIM"));
        return false;
    }
    Query del(ug::dmGlobal->Database1, QStringLiteral("quGeral"));
    del.setSql(QStringLiteral("delete from Acbm19lc where PCCODIGO = :conta and LCSEQUENCIA = :seq and paCodigo = :emp"));
    bool ok = true;
    try {
        del.setParam(QStringLiteral("conta"), conta.toLongLong());
        del.setParam(QStringLiteral("seq"), sequencia.toLongLong());
        del.setParam(QStringLiteral("emp"), empresa.toLongLong());
        ug::Log(mark, del.sqlWithParams());
        const int linhas = ug::dmGlobal->Database1.execute(del.sql(), {{QStringLiteral("conta"), conta.toLongLong()},
                                                                       {QStringLiteral("seq"), sequencia.toLongLong()},
                                                                       {QStringLiteral("emp"), empresa.toLongLong()}});
        commit();
        // Another clerk deleted the mirror or moved it to another account since
        // it was read: it is not this row's mirror to delete any more.
        if (linhas == 0) {
            ug::MostraAviso(RecordChangedError(QStringLiteral("Lançamento de contra partida %1").arg(sequencia)).text(),
                            false);
            ok = false;
        }
    } catch (const std::exception& e) {
        ug::TratarExcecaoBanco(QStringLiteral("TdmCtb.ExcluirLancamentoContraPartida"), e, del.sqlWithParams());
        ok = false;
    }
    ug::Log(mark, QStringLiteral("***FIM"));
    return ok;
}

}  // namespace ctb::frame
