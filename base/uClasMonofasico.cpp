#include "uClasMonofasico.h"

#include "DataSet.h"
#include "Field.h"
#include "Output.h"
#include "PtBr.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uMensagens.h"


namespace ug {

using namespace ctb::db;

namespace {

void commitRetaining(DataSet&) { dmGlobal->IBTransaction1().commitRetaining(); }

// The characters the database counts in a column's width.
qsizetype caracteres(const QString& s) { return QStringView(s).toUcs4().size(); }

// A quoted piece of a bad field for the message, kept short.
}  // namespace

Query& quClasMonofasico()
{
    auto& q = dmGlobal->quModulosIrmaos[QStringLiteral("quClasMonofasico")];
    if (!q) {
        q = std::make_unique<Query>(dmGlobal->Database1, QStringLiteral("quClasMonofasico"));
        DefinirClasMonofasico(*q);
    }
    return *q;
}

void CriaRegistroStringList(const QString& linha, QStringList& lista)
{
    lista = linha.split(u'|');
    if (linha.startsWith(u'|'))
        lista.removeFirst();
}

void DefinirCadastroCodigo(Query& q, const QString& tabela, std::initializer_list<ColunaCadastro> colunasCadastro)
{
    QStringList colunas, sets, valores;
    for (const ColunaCadastro& c : colunasCadastro) {
        Field& f = q.addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho, c.tipo == FieldType::Numeric ? 4 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.rotulo));
        if (c.tipo == FieldType::Numeric)
            f.setDisplayFormat(QStringLiteral("0.00##"));
        colunas << f.fieldName();
        sets << f.fieldName() + QStringLiteral(" = :") + f.fieldName();
        valores << u':' + f.fieldName();
    }
    const QString chave = colunas.first();
    const QString select = QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                           + tabela + u' ';
    q.setSql(select + QStringLiteral("order by ") + chave);
    q.setUpdateSql({QStringLiteral("update %1 set %2 where %3 = :OLD_%3").arg(tabela, sets.join(QStringLiteral(", ")), chave),
                    QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(tabela, colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))),
                    QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(tabela, chave),
                    select + QStringLiteral("where %1 = :%1").arg(chave)});

    Field& codigo = q.fieldByName(chave);
    codigo.setRequired(true);
    // Typed codes have up to three digits; imported ones may go past 999.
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
    q.beforePost = [tabela, chave](DataSet& d) {
        if (d.state() == DataSetState::Insert)
            VerificaChavePrimaria(chave, tabela, d.fieldByName(chave).value());
    };
    q.afterPost = commitRetaining;
    q.afterDelete = commitRetaining;
}

void DefinirClasMonofasico(Query& q)
{
    // ACEC16NCNT in its order, with the window's captions.
    DefinirCadastroCodigo(q, QStringLiteral("ACEC16NCNT"),
                          {
                              {"NCNTCODIGO", FieldType::Integer, 0, "Código"},
                              {"NCNTCODIGOSPED", FieldType::String, 10, "Código SPED:"},
                              {"NCNTDESCRICAO", FieldType::String, 200, "Descrição"},
                              {"NCNTNCM", FieldType::String, 11, "NCM:"},
                              {"NCNTNCMEX", FieldType::String, 3, "Exceção NCM"},
                              {"FLNUMEROCFISCAL", FieldType::String, 11, "Nº Cassificação Fiscal"},
                              {"NCNTALQPIS", FieldType::Numeric, 0, "% PIS "},
                              {"NCNTALQCOFINS", FieldType::Numeric, 0, "% COFINS "},
                          });
}

QStringList LinhasTexto(const QString& texto)
{
    QStringList linhas;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fim = inicio;
        while (fim < texto.size() && texto[fim] != u'\n' && texto[fim] != u'\r')
            ++fim;
        linhas << texto.mid(inicio, fim - inicio);
        inicio = fim + (fim + 1 < texto.size() && texto[fim] == u'\r' && texto[fim + 1] == u'\n' ? 2 : 1);
    }
    return linhas;
}

ErroLinhaArquivo::ErroLinhaArquivo(int linha, const QString& motivo, const QString& conclusao)
    : std::runtime_error(QStringLiteral("Linha %1 inválida: %2").arg(linha).arg(motivo).toStdString()),
      m_linha(linha),
      m_motivo(motivo),
      m_conclusao(conclusao)
{
}

QString ErroLinhaArquivo::mensagem() const
{
    return QStringLiteral("Linha %1 inválida: %2. %3").arg(m_linha).arg(m_motivo, m_conclusao);
}

ErroTabelaSPED::ErroTabelaSPED(int linha, const QString& motivo)
    : ErroLinhaArquivo(linha, motivo, QStringLiteral("Nada foi importado."))
{
}

QString CitadoNaMensagem(const QString& texto)
{
    return u'"' + (texto.size() > 20 ? texto.left(20) + QStringLiteral("...") : texto) + u'"';
}

bool AliquotaTabelaSPED(const QString& texto, ctb::Scaled& aliquota)
{
    QString t = texto.trimmed();
    if (!t.contains(u','))
        t.replace(u'.', u',');
    const auto valor = ctb::ptbr::parseNumber(t);
    if (!valor || valor->sign() < 0)
        return false;
    try {
        const ctb::Scaled quatro = valor->rescaled(4);
        if (quatro != *valor)
            return false;
        aliquota = quatro;
    } catch (const ctb::OverflowError&) {
        return false;
    }
    return true;
}

std::vector<LinhaTabelaSPED> LerTabelaSPED(const QByteArray& conteudo)
{
    const QString texto = ctb::report::fromTextFile(conteudo);
    std::vector<LinhaTabelaSPED> linhas;
    QStringList campos;
    int numero = 0;
    for (const QString& linha : LinhasTexto(texto)) {
        if (++numero == 1 || linha.trimmed().isEmpty())
            continue;
        CriaRegistroStringList(linha, campos);
        if (campos.size() < 9)
            throw ErroTabelaSPED(numero, QStringLiteral("esperados ao menos 9 campos, encontrados %1").arg(campos.size()));
        LinhaTabelaSPED l;
        l.linha = numero;
        l.codigo = campos[0].trimmed();
        l.descricao = campos[1].trimmed();
        l.ncm = campos[3].trimmed();
        l.ncmEx = campos[4].trimmed();
        if (l.codigo.isEmpty())
            throw ErroTabelaSPED(numero, QStringLiteral("código SPED vazio"));
        const struct {
            const QString& valor;
            int largura;
            const char* nome;
        } textos[] = {{l.codigo, 10, "código SPED"},
                      {l.descricao, 200, "descrição"},
                      {l.ncm, 11, "NCM"},
                      {l.ncmEx, 3, "exceção da NCM"}};
        for (const auto& t : textos)
            if (caracteres(t.valor) > t.largura)
                throw ErroTabelaSPED(numero, QStringLiteral("%1 com mais de %2 caracteres")
                                                 .arg(QString::fromUtf8(t.nome))
                                                 .arg(t.largura));
        if (!AliquotaTabelaSPED(campos[7], l.pis))
            throw ErroTabelaSPED(numero,
                                 QStringLiteral("alíquota de PIS %1 inválida").arg(CitadoNaMensagem(campos[7].trimmed())));
        if (!AliquotaTabelaSPED(campos[8], l.cofins))
            throw ErroTabelaSPED(numero,
                                 QStringLiteral("alíquota de COFINS %1 inválida").arg(CitadoNaMensagem(campos[8].trimmed())));
        linhas.push_back(std::move(l));
    }
    return linhas;
}

}  // namespace ug
