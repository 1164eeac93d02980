#include "uClasFisc.h"

#include "DataSet.h"
#include "Field.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uMensagens.h"

namespace ug {

using namespace ctb::db;

namespace {

struct Coluna {
    const char* nome;
    FieldType tipo;
    int tamanho;
    const char* rotulo;
};

// AFVC1201 in its order, with the window's captions.
const Coluna kColunas[] = {
    {"CODIGO", FieldType::Integer, 0, "Código"},
    {"NUMERO_CF", FieldType::String, 11, "Nº Cassificação Fiscal"},
    {"DESCRICAO_CF", FieldType::String, 40, "Descrição"},
    {"FLPIS", FieldType::Numeric, 0, "% PIS "},
    {"FLCOFINS", FieldType::Numeric, 0, "% COFINS "},
    {"FLLEGENDA", FieldType::String, 10, "Legenda"},
    {"FLLEGENDATEXTO", FieldType::String, 200, "Texto da Legenda"},
    {"FLIPICOMPRA", FieldType::Numeric, 0, "% IPI Compra"},
    {"FLCSTPIS", FieldType::String, 2, "CST PIS"},
    {"FLCSTCOFINS", FieldType::String, 2, "CST COFINS"},
    {"NCNTCODIGO", FieldType::Integer, 0, "Cód. Monofásico"},
    {"FLALIQIMPOSTONAC", FieldType::Numeric, 0, "% Imposto Nacional"},
    {"FLALIQIMPOSTOIMP", FieldType::Numeric, 0, "% Imposto Importação"},
    {"FLINCIDENCIAPREV", FieldType::String, 1, "Incidência Previdenc."},
    {"FLPERCINCIDENCIAPREV", FieldType::Numeric, 0, "% Incidência Previdenc."},
    {"FLDESCNCM", FieldType::String, 200, "Descrição NCM"},
    {"FLNVE", FieldType::String, 6, "Codificação NVE"},
    {"FLEXTIPI", FieldType::String, 3, "Código EX da TIPI"},
    {"FLCONVENIO", FieldType::String, 30, "Convênio GNRE ST"},
};

void commitRetaining(DataSet&) { dmGlobal->IBTransaction1().commitRetaining(); }

}  // namespace

Query& quClasFisc()
{
    auto& q = dmGlobal->quModulosIrmaos[QStringLiteral("quClasFisc")];
    if (!q) {
        q = std::make_unique<Query>(dmGlobal->Database1, QStringLiteral("quClasFisc"));
        DefinirClasFisc(*q);
    }
    return *q;
}

void DefinirClasFisc(Query& q)
{
    QStringList colunas, sets, valores;
    for (const Coluna& c : kColunas) {
        Field& f = q.addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho, c.tipo == FieldType::Numeric ? 4 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.rotulo));
        if (c.tipo == FieldType::Numeric)
            f.setDisplayFormat(QStringLiteral("0.00##"));
        colunas << f.fieldName();
        sets << f.fieldName() + QStringLiteral(" = :") + f.fieldName();
        valores << u':' + f.fieldName();
    }
    const QString select = QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from AFVC1201 ");
    q.setSql(select + QStringLiteral("order by CODIGO"));
    q.setUpdateSql({QStringLiteral("update AFVC1201 set ") + sets.join(QStringLiteral(", "))
                        + QStringLiteral(" where CODIGO = :OLD_CODIGO"),
                    QStringLiteral("insert into AFVC1201 (") + colunas.join(QStringLiteral(", "))
                        + QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) + u')',
                    QStringLiteral("delete from AFVC1201 where CODIGO = :OLD_CODIGO"),
                    select + QStringLiteral("where CODIGO = :CODIGO")});

    Field& codigo = q.fieldByName(QStringLiteral("CODIGO"));
    codigo.setRequired(true);
    codigo.onSetText = [](Field& f, const QString& texto) {
        const QString t = texto.trimmed();
        if (t.isEmpty()) {
            f.clear();
            return;
        }
        bool inteiro = t.size() <= 3;
        for (QChar c : t)
            inteiro = inteiro && c >= u'0' && c <= u'9';
        if (!inteiro)
            MostraAviso(QStringLiteral("O código deve ser um número inteiro de até 3 dígitos."), true);
        f.setValue(qint64(t.toInt()));
    };
    q.beforePost = [](DataSet& d) {
        if (d.state() == DataSetState::Insert)
            VerificaChavePrimaria(QStringLiteral("CODIGO"), QStringLiteral("AFVC1201"),
                                  d.fieldByName(QStringLiteral("CODIGO")).value());
    };
    q.afterPost = commitRetaining;
    q.afterDelete = commitRetaining;
}

const QStringList& CSTPisCofins()
{
    static const QStringList lista = [] {
        const char* const itens[] = {
            "01 - Operação Tributável com Alíquota Básica",
            "02 - Operação Tributável com Alíquota Diferenciada",
            "03 - Operação Tributável com Alíquota por Unidade de Medida de Produto",
            "04 - Operação Tributável Monofásica - Revenda a Alíquota Zero",
            "05 - Operação Tributável por Substituição Tributária",
            "06 - Operação Tributável a Alíquota Zero",
            "07 - Operação Isenta da Contribuição",
            "08 - Operação sem Incidência da Contribuição",
            "09 - Operação com Suspensão da Contribuição",
            "49 - Outras Operações de Saída",
            "50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno",
            "51 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno",
            "52 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação",
            "53 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno",
            "54 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação",
            "55 - Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de "
            "Exportação",
            "56 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado "
            "Interno, e de Exportação",
            "60 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado "
            "Interno",
            "61 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no "
            "Mercado Interno",
            "62 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação",
            "63 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no "
            "Mercado Interno",
            "64 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de "
            "Exportação",
            "65 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e "
            "de Exportação",
            "66 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no "
            "Mercado Interno, e de Exportação",
            "67 - Crédito Presumido - Outras Operações",
            "70 - Operação de Aquisição sem Direito a Crédito",
            "71 - Operação de Aquisição com Isenção",
            "72 - Operação de Aquisição com Suspensão",
            "73 - Operação de Aquisição a Alíquota Zero",
            "74 - Operação de Aquisição sem Incidência da Contribuição",
            "75 - Operação de Aquisição por Substituição Tributária",
            "98 - Outras Operações de Entrada",
            "99 - Outras Operações",
        };
        QStringList l;
        for (const char* i : itens)
            l << QString::fromUtf8(i);
        return l;
    }();
    return lista;
}

int ModoImpostoAproximado()
{
    bool ok = false;
    const int modo = dmGlobal->ConfigEmpresa(QStringLiteral("MODO_IBPT")).trimmed().toInt(&ok);
    return ok ? modo : 0;
}

}  // namespace ug
