/*
 * Carries an import's search from typed text to grid: it checks the dates and the lot, builds a
 * statement with bound values, opens it in the window's quPesquisa and binds a grid to the result.
 * A failed check or a failed open stops the run through the warning itself, so code after these
 * calls can rely on valid values. Formats and masks are set on the query's fields, so the search
 * comes before the columns.
 */
#include "uCtbRotinaMensalImportacao.h"

#include "Abort.h"
#include "DbError.h"
#include "DbGrid.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uDados.h"
#include "uLog.h"
#include "uMensagens.h"

namespace ctb::monthly_routines {

std::optional<QDate> DiaDigitado(const QString& texto)
{
    // A date mask with nothing typed still holds its slashes: "  /  /    " loses them, is trimmed
    // to an empty text and counts as no day.
    if (QString(texto).remove(u'/').trimmed().isEmpty())
        return std::nullopt;
    const auto d = TfmCtbRotinaMensal::DataDoTexto(texto);
    if (!d)
        ug::MostraAviso(QStringLiteral("Data informada inválida."), true);
    return d;
}

int VerificarInicioELote(const QString& inicio, const QString& lote)
{
    const auto dia = DiaDigitado(inicio);
    if (!dia)
        ug::MostraAviso(QStringLiteral("Data informada inválida."), true);
    if (*dia < ug::dmGlobal->dDataProcessamento)
        ug::MostraAviso(QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento."),
                        true);
    bool ok = false;
    const int numero = lote.trimmed().toInt(&ok);
    if (!ok)
        ug::MostraErro(QStringLiteral("Número do Lote Inválido."));
    return numero;
}

Consulta& Consulta::operator<<(const db::Value& v)
{
    // The count before the append names the value, so no name repeats: "A = " << 5 << " and B = "
    // << 7 gives "A = :p0 and B = :p1".
    const QString nome = QStringLiteral("p%1").arg(params.size());
    params.emplace_back(nome, v);
    sql += u':' + nome;
    return *this;
}

Consulta& Consulta::operator<<(const QString& texto)
{
    sql += texto;
    return *this;
}

void AbrirConsulta(TfmCtbRotinaMensal& j, const Consulta& c, const QString& tituloSql,
                   const std::function<QString(const QString&)>& aviso, const QString& marcaRastro)
{
    db::Query& q = j.quPesquisa;
    q.close();
    try {
        q.setSql(c.sql);
        for (const auto& [nome, valor] : c.params)
            q.setParam(nome, valor);
        if (ug::dmGlobal->bDetectarErroSQL)
            ug::MostraAvisoExtenso(tituloSql, ug::GetSQLtextComParametros(q), false, QStringLiteral("Confirmação"));
        if (!marcaRastro.isEmpty())
            ug::Log(marcaRastro, QStringLiteral("SQL-->") + ug::GetSQLtextComParametros(q));
        q.open();
    } catch (const db::DbError& e) {
        // Closed before the warning, because the warning leaves the function and nothing after it
        // would run.
        q.close();
        ug::MostraAviso(aviso(ug::TratarExcecao(e)), true);
    }
}

void AbrirPesquisa(TfmCtbRotinaMensal& j, const Consulta& c, const QString& tituloSql,
                   const std::function<QString(const QString&)>& aviso)
{
    AbrirConsulta(j, c, tituloSql, aviso);
    if (j.quPesquisa.isEmpty())
        ug::MostraAviso(QStringLiteral("Nenhum Registro Encontrado."), false);
}

void MostrarColunas(TfmCtbRotinaMensal& j, ui::DbGrid& grade, const std::vector<Coluna>& colunas)
{
    j.LimpaDbgrids();
    grade.setDataSource(&j.dsPesquisa);
    grade.clearColumns();
    for (const Coluna& c : colunas) {
        grade.addColumn(c.campo).setTitle(c.titulo);
        db::Field* f = j.quPesquisa.findField(c.campo);
        // A column whose field the result lacks keeps its title; only the format and the mask are
        // skipped.
        if (!f)
            continue;
        if (!c.formato.isEmpty())
            f->setDisplayFormat(c.formato);
        if (!c.mascara.isEmpty())
            f->setEditMask(c.mascara);
    }
}

}  // namespace ctb::monthly_routines
