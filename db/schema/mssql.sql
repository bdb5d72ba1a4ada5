-- Dorvalen database, SQL Server form.
--
-- Run it with sqlcmd in the database the program connects to, as a user who may create
-- tables, views, procedures and roles there (db_owner):
--
--     sqlcmd -S SERVER -d DATABASE -E -b -i dorvalen.sql
--
-- The script may be run again at any time: on an empty database it creates everything;
-- next to the attendance system it keeps that system's tables (Sektor, Zaposleni,
-- Zaposleni_IDMemorija) as they are, checks that they have the columns the program
-- needs and stops, naming them, when some are missing; on a database made by an
-- earlier version it adds what is new and replaces the views and the procedure. The
-- version it brings the database to is recorded in tblDorvVerzijaSeme.
--
-- Operators get the rights the program needs through the role DorvalenOperater. To let
-- a login work with the program:
--
--     CREATE LOGIN operater1 WITH PASSWORD = N'...';          -- in master, if new
--     CREATE USER operater1 FOR LOGIN operater1;              -- in this database
--     ALTER ROLE DorvalenOperater ADD MEMBER operater1;
--
-- (for a Windows account: CREATE USER [DOMEN\korisnik] FOR LOGIN [DOMEN\korisnik]).
--
-- The text stays ASCII so that sqlcmd reads it the same under any code page.

SET NOCOUNT ON;
GO

-- A database already brought to a later version is left alone. (The table is read
-- through sp_executesql: a batch naming a table that does not exist would fail.)
DECLARE @verzija INT = 1;
IF OBJECT_ID(N'dbo.tblDorvVerzijaSeme', N'U') IS NOT NULL
    EXEC sp_executesql N'SELECT @v = ISNULL(MAX(Verzija), 1) FROM dbo.tblDorvVerzijaSeme',
        N'@v INT OUTPUT', @v = @verzija OUTPUT;
IF @verzija > 2
BEGIN
    RAISERROR(N'Baza je vec dovedena na noviju verziju seme (%d) od ove skripte (2); skripta nista ne menja.', 16, 1, @verzija);
    SET NOEXEC ON;
END
GO

-- Persons, departments and media-ID assignments belong to the attendance system: they
-- are created only where that system is not installed, never changed otherwise.

IF OBJECT_ID(N'dbo.Sektor', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.Sektor (
        IDSektora        NVARCHAR(10) NOT NULL PRIMARY KEY,
        NazivSektora     NVARCHAR(50) NULL,
        Nadredjeni       NVARCHAR(10) NULL,
        MaticniBrojFirme NVARCHAR(50) NULL,
        SekIzabran       BIT NULL DEFAULT 0
    );
    CREATE INDEX ixSektorNadredjeni ON dbo.Sektor (Nadredjeni);
END
GO

IF OBJECT_ID(N'dbo.Zaposleni', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.Zaposleni (
        IDZaposlenog NVARCHAR(50) NOT NULL PRIMARY KEY,
        Prezime      NVARCHAR(50) NULL,
        Ime          NVARCHAR(50) NULL,
        IDSektora    NVARCHAR(10) NULL,
        Fotografija  VARBINARY(MAX) NULL,
        PinKod       NVARCHAR(20) NULL
    );
    CREATE INDEX ixZaposleniIDSektora ON dbo.Zaposleni (IDSektora);
END
GO

IF OBJECT_ID(N'dbo.Zaposleni_IDMemorija', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.Zaposleni_IDMemorija (
        IDNo              NVARCHAR(16) NOT NULL,
        IDZaposlenog      NVARCHAR(50) NOT NULL,
        DatumDodeljivanja DATETIME NULL,
        IDNoSaPinKodom    NVARCHAR(16) NULL,
        PRIMARY KEY (IDZaposlenog, IDNo)
    );
    CREATE INDEX ixZaposleniIDMemorijaIDNo ON dbo.Zaposleni_IDMemorija (IDNo);
END
GO

-- The columns the program reads and writes in the attendance system's tables. Nothing
-- of the program is created while one is missing.
DECLARE @nedostaju NVARCHAR(MAX) = N'';
SELECT @nedostaju = @nedostaju + N' ' + k.Tabela + N'.' + k.Kolona
FROM (VALUES
    (N'Sektor', N'IDSektora'), (N'Sektor', N'NazivSektora'), (N'Sektor', N'Nadredjeni'),
    (N'Sektor', N'MaticniBrojFirme'), (N'Sektor', N'SekIzabran'),
    (N'Zaposleni', N'IDZaposlenog'), (N'Zaposleni', N'Prezime'), (N'Zaposleni', N'Ime'),
    (N'Zaposleni', N'IDSektora'), (N'Zaposleni', N'Fotografija'), (N'Zaposleni', N'PinKod'),
    (N'Zaposleni_IDMemorija', N'IDNo'), (N'Zaposleni_IDMemorija', N'IDZaposlenog'),
    (N'Zaposleni_IDMemorija', N'DatumDodeljivanja'), (N'Zaposleni_IDMemorija', N'IDNoSaPinKodom')
) AS k (Tabela, Kolona)
WHERE COL_LENGTH(N'dbo.' + k.Tabela, k.Kolona) IS NULL;
IF @nedostaju <> N''
BEGIN
    RAISERROR(N'Tabelama sistema za evidenciju prisustva nedostaju kolone koje Dorvalen koristi:%s. Skripta nista ne menja.', 16, 1, @nedostaju);
    SET NOEXEC ON;
END
GO

-- Access control: the program's own tables.
IF OBJECT_ID(N'dbo.tblDorvGrupe', N'U') IS NULL
    CREATE TABLE dbo.tblDorvGrupe (
        IDGrupe NVARCHAR(50) NOT NULL PRIMARY KEY,
        Naziv   NVARCHAR(50) NULL
    );
GO

IF OBJECT_ID(N'dbo.tblDorvZone', N'U') IS NULL
    CREATE TABLE dbo.tblDorvZone (
        IDZone NVARCHAR(10) NOT NULL PRIMARY KEY,
        Naziv  NVARCHAR(50) NULL
    );
GO

IF OBJECT_ID(N'dbo.tblDorvOsobe_Grupe', N'U') IS NULL
    CREATE TABLE dbo.tblDorvOsobe_Grupe (
        ID           INT NOT NULL PRIMARY KEY,
        IDZaposlenog NVARCHAR(50) NULL,
        IDGrupe      NVARCHAR(50) NULL,
        Status       INT NULL
    );
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvOsobe_Grupe'), N'ixOsobeGrupeIDZaposlenog', 'IndexID') IS NULL
    CREATE INDEX ixOsobeGrupeIDZaposlenog ON dbo.tblDorvOsobe_Grupe (IDZaposlenog);
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvOsobe_Grupe'), N'ixOsobeGrupeIDGrupe', 'IndexID') IS NULL
    CREATE INDEX ixOsobeGrupeIDGrupe ON dbo.tblDorvOsobe_Grupe (IDGrupe);
GO

IF OBJECT_ID(N'dbo.tblDorvOsobe_Zone', N'U') IS NULL
    CREATE TABLE dbo.tblDorvOsobe_Zone (
        ID                    INT NOT NULL PRIMARY KEY,
        IDZaposlenog          NVARCHAR(50) NULL,
        IDZone                NVARCHAR(10) NULL,
        IDVremenskogintervala INT NULL,
        UkljucenIPinKod       INT NULL
    );
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvOsobe_Zone'), N'ixOsobeZoneIDZaposlenog', 'IndexID') IS NULL
    CREATE INDEX ixOsobeZoneIDZaposlenog ON dbo.tblDorvOsobe_Zone (IDZaposlenog);
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvOsobe_Zone'), N'ixOsobeZoneIDZone', 'IndexID') IS NULL
    CREATE INDEX ixOsobeZoneIDZone ON dbo.tblDorvOsobe_Zone (IDZone);
GO

IF OBJECT_ID(N'dbo.tblDorvGrupe_Zone', N'U') IS NULL
    CREATE TABLE dbo.tblDorvGrupe_Zone (
        ID                    INT NOT NULL PRIMARY KEY,
        IDGrupe               NVARCHAR(50) NULL,
        IDZone                NVARCHAR(10) NULL,
        IDVremenskogintervala INT NULL,
        UkljucenIPinKod       INT NULL
    );
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvGrupe_Zone'), N'ixGrupeZoneIDGrupe', 'IndexID') IS NULL
    CREATE INDEX ixGrupeZoneIDGrupe ON dbo.tblDorvGrupe_Zone (IDGrupe);
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvGrupe_Zone'), N'ixGrupeZoneIDZone', 'IndexID') IS NULL
    CREATE INDEX ixGrupeZoneIDZone ON dbo.tblDorvGrupe_Zone (IDZone);
GO

IF OBJECT_ID(N'dbo.tblDorvTackePristupa', N'U') IS NULL
    CREATE TABLE dbo.tblDorvTackePristupa (
        IDTackePristupa NVARCHAR(10) NOT NULL PRIMARY KEY,
        Naziv           NVARCHAR(50) NULL
    );
GO

IF OBJECT_ID(N'dbo.tblDorvZone_TackePristupa', N'U') IS NULL
    CREATE TABLE dbo.tblDorvZone_TackePristupa (
        id              INT NOT NULL PRIMARY KEY,
        IDZone          NVARCHAR(10) NULL,
        IDTackePristupa NVARCHAR(10) NULL,
        Status          INT NULL
    );
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvZone_TackePristupa'), N'ixZoneTackePristupaIDZone', 'IndexID') IS NULL
    CREATE INDEX ixZoneTackePristupaIDZone ON dbo.tblDorvZone_TackePristupa (IDZone);
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvZone_TackePristupa'), N'ixZoneTackePristupaIDTackePristupa', 'IndexID') IS NULL
    CREATE INDEX ixZoneTackePristupaIDTackePristupa ON dbo.tblDorvZone_TackePristupa (IDTackePristupa);
GO

IF OBJECT_ID(N'dbo.tblDorvVremenskiIntervali', N'U') IS NULL
    CREATE TABLE dbo.tblDorvVremenskiIntervali (
        IDIntervala NVARCHAR(10) NOT NULL PRIMARY KEY,
        Od          DATETIME NULL,
        Do          DATETIME NULL,
        OdOffset    INT NULL,
        DoOffset    INT NULL
    );
GO

IF OBJECT_ID(N'dbo.tblDorvKontroleri', N'U') IS NULL
    CREATE TABLE dbo.tblDorvKontroleri (
        IDKontrolera NVARCHAR(10) NOT NULL PRIMARY KEY,
        Naziv        NVARCHAR(50) NULL,
        Tip          NVARCHAR(50) NULL,
        TipKonekcije NVARCHAR(50) NULL,
        Kompjuter    NVARCHAR(50) NULL,
        ComPort      NVARCHAR(50) NULL
    );
GO

IF OBJECT_ID(N'dbo.tblDorvKontakti', N'U') IS NULL
    CREATE TABLE dbo.tblDorvKontakti (
        IDKontakta      INT IDENTITY(1, 1) NOT NULL PRIMARY KEY,
        idkontrolera    NVARCHAR(10) NULL,
        RBTouchKontakta NVARCHAR(10) NULL,
        MerodavnaTabela INT NULL
    );
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvKontakti'), N'ixKontaktiIdkontrolera', 'IndexID') IS NULL
    CREATE INDEX ixKontaktiIdkontrolera ON dbo.tblDorvKontakti (idkontrolera);
GO

IF OBJECT_ID(N'dbo.tblDorvKontaktiKontrolera_TackePristupa', N'U') IS NULL
    CREATE TABLE dbo.tblDorvKontaktiKontrolera_TackePristupa (
        IDKontakta      INT NOT NULL PRIMARY KEY,
        IDTackePristupa NVARCHAR(10) NULL
    );
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvKontaktiKontrolera_TackePristupa'), N'ixKontaktiTackePristupaIDTackePristupa', 'IndexID') IS NULL
    CREATE INDEX ixKontaktiTackePristupaIDTackePristupa ON dbo.tblDorvKontaktiKontrolera_TackePristupa (IDTackePristupa);
GO

-- The version of the program's objects; a database without this table was made by the
-- first version (1).
IF OBJECT_ID(N'dbo.tblDorvVerzijaSeme', N'U') IS NULL
    CREATE TABLE dbo.tblDorvVerzijaSeme (
        Verzija    INT NOT NULL PRIMARY KEY,
        Primenjena DATETIME NULL
    );
GO

-- Serbian names need wide text (nvarchar) on a database whose code page lacks their letters. Tables made by earlier tools may
-- hold single-byte text: every such column of the program's own tables that no key or
-- index uses becomes nvarchar of the same length, its contents converted.
DECLARE @izmene NVARCHAR(MAX) = N'';
SELECT @izmene = @izmene
    + N'ALTER TABLE dbo.' + QUOTENAME(t.name) + N' ALTER COLUMN ' + QUOTENAME(c.name)
    + CASE WHEN c.max_length = -1 THEN N' NVARCHAR(MAX)' ELSE N' NVARCHAR(' + CAST(c.max_length AS NVARCHAR(10)) + N')' END
    + CASE WHEN c.is_nullable = 1 THEN N' NULL;' ELSE N' NOT NULL;' END
FROM sys.columns AS c
JOIN sys.tables AS t ON t.object_id = c.object_id
WHERE t.name LIKE N'tblDorv%'
  AND c.system_type_id IN (TYPE_ID(N'varchar'), TYPE_ID(N'char'))
  AND NOT EXISTS (SELECT 1 FROM sys.index_columns AS ic
                  WHERE ic.object_id = c.object_id AND ic.column_id = c.column_id)
  AND NOT EXISTS (SELECT 1 FROM sys.foreign_key_columns AS fk
                  WHERE (fk.parent_object_id = c.object_id AND fk.parent_column_id = c.column_id)
                     OR (fk.referenced_object_id = c.object_id AND fk.referenced_column_id = c.column_id));
IF @izmene <> N''
    EXEC sp_executesql @izmene;
GO

-- ==== Foreign keys of the program's link tables ====
-- One guarded batch per key: the links whose end is missing are reported first, then
-- the key is added. (Kept in this place: after the tables, before the views.)
-- Foreign keys of the program's own links: a link goes with the group, zone, access point,
-- contact or controller it names and follows a changed ID. Links left behind by deletes
-- made before the keys existed stop a key; they are reported first, and
-- `dorvalen-db orphans --connection ... --remove` takes them out.
SELECT N'tblDorvOsobe_Grupe.IDGrupe' AS Veza, COUNT(*) AS Broj FROM tblDorvOsobe_Grupe l
WHERE l.IDGrupe IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvGrupe p WHERE p.IDGrupe = l.IDGrupe)
UNION ALL
SELECT N'tblDorvOsobe_Zone.IDZone' AS Veza, COUNT(*) AS Broj FROM tblDorvOsobe_Zone l
WHERE l.IDZone IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvZone p WHERE p.IDZone = l.IDZone)
UNION ALL
SELECT N'tblDorvGrupe_Zone.IDGrupe' AS Veza, COUNT(*) AS Broj FROM tblDorvGrupe_Zone l
WHERE l.IDGrupe IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvGrupe p WHERE p.IDGrupe = l.IDGrupe)
UNION ALL
SELECT N'tblDorvGrupe_Zone.IDZone' AS Veza, COUNT(*) AS Broj FROM tblDorvGrupe_Zone l
WHERE l.IDZone IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvZone p WHERE p.IDZone = l.IDZone)
UNION ALL
SELECT N'tblDorvZone_TackePristupa.IDZone' AS Veza, COUNT(*) AS Broj FROM tblDorvZone_TackePristupa l
WHERE l.IDZone IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvZone p WHERE p.IDZone = l.IDZone)
UNION ALL
SELECT N'tblDorvZone_TackePristupa.IDTackePristupa' AS Veza, COUNT(*) AS Broj FROM tblDorvZone_TackePristupa l
WHERE l.IDTackePristupa IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvTackePristupa p WHERE p.IDTackePristupa = l.IDTackePristupa)
UNION ALL
SELECT N'tblDorvKontakti.idkontrolera' AS Veza, COUNT(*) AS Broj FROM tblDorvKontakti l
WHERE l.idkontrolera IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvKontroleri p WHERE p.IDKontrolera = l.idkontrolera)
UNION ALL
SELECT N'tblDorvKontaktiKontrolera_TackePristupa.IDKontakta' AS Veza, COUNT(*) AS Broj FROM tblDorvKontaktiKontrolera_TackePristupa l
WHERE l.IDKontakta IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvKontakti p WHERE p.IDKontakta = l.IDKontakta)
UNION ALL
SELECT N'tblDorvKontaktiKontrolera_TackePristupa.IDTackePristupa' AS Veza, COUNT(*) AS Broj FROM tblDorvKontaktiKontrolera_TackePristupa l
WHERE l.IDTackePristupa IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvTackePristupa p WHERE p.IDTackePristupa = l.IDTackePristupa);
GO
IF OBJECT_ID(N'FK_tblDorvOsobe_Grupe_IDGrupe') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvOsobe_Grupe l WHERE l.IDGrupe IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvGrupe p WHERE p.IDGrupe = l.IDGrupe))
        PRINT N'FK_tblDorvOsobe_Grupe_IDGrupe: links without their tblDorvGrupe row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvOsobe_Grupe WITH CHECK ADD CONSTRAINT FK_tblDorvOsobe_Grupe_IDGrupe
            FOREIGN KEY (IDGrupe) REFERENCES tblDorvGrupe (IDGrupe) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvOsobe_Zone_IDZone') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvOsobe_Zone l WHERE l.IDZone IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvZone p WHERE p.IDZone = l.IDZone))
        PRINT N'FK_tblDorvOsobe_Zone_IDZone: links without their tblDorvZone row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvOsobe_Zone WITH CHECK ADD CONSTRAINT FK_tblDorvOsobe_Zone_IDZone
            FOREIGN KEY (IDZone) REFERENCES tblDorvZone (IDZone) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvGrupe_Zone_IDGrupe') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvGrupe_Zone l WHERE l.IDGrupe IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvGrupe p WHERE p.IDGrupe = l.IDGrupe))
        PRINT N'FK_tblDorvGrupe_Zone_IDGrupe: links without their tblDorvGrupe row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvGrupe_Zone WITH CHECK ADD CONSTRAINT FK_tblDorvGrupe_Zone_IDGrupe
            FOREIGN KEY (IDGrupe) REFERENCES tblDorvGrupe (IDGrupe) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvGrupe_Zone_IDZone') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvGrupe_Zone l WHERE l.IDZone IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvZone p WHERE p.IDZone = l.IDZone))
        PRINT N'FK_tblDorvGrupe_Zone_IDZone: links without their tblDorvZone row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvGrupe_Zone WITH CHECK ADD CONSTRAINT FK_tblDorvGrupe_Zone_IDZone
            FOREIGN KEY (IDZone) REFERENCES tblDorvZone (IDZone) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvZone_TackePristupa_IDZone') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvZone_TackePristupa l WHERE l.IDZone IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvZone p WHERE p.IDZone = l.IDZone))
        PRINT N'FK_tblDorvZone_TackePristupa_IDZone: links without their tblDorvZone row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvZone_TackePristupa WITH CHECK ADD CONSTRAINT FK_tblDorvZone_TackePristupa_IDZone
            FOREIGN KEY (IDZone) REFERENCES tblDorvZone (IDZone) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvZone_TackePristupa_IDTackePristupa') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvZone_TackePristupa l WHERE l.IDTackePristupa IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvTackePristupa p WHERE p.IDTackePristupa = l.IDTackePristupa))
        PRINT N'FK_tblDorvZone_TackePristupa_IDTackePristupa: links without their tblDorvTackePristupa row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvZone_TackePristupa WITH CHECK ADD CONSTRAINT FK_tblDorvZone_TackePristupa_IDTackePristupa
            FOREIGN KEY (IDTackePristupa) REFERENCES tblDorvTackePristupa (IDTackePristupa) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvKontakti_idkontrolera') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvKontakti l WHERE l.idkontrolera IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvKontroleri p WHERE p.IDKontrolera = l.idkontrolera))
        PRINT N'FK_tblDorvKontakti_idkontrolera: links without their tblDorvKontroleri row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvKontakti WITH CHECK ADD CONSTRAINT FK_tblDorvKontakti_idkontrolera
            FOREIGN KEY (idkontrolera) REFERENCES tblDorvKontroleri (IDKontrolera) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvKontaktiKontrolera_TackePristupa_IDKontakta') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvKontaktiKontrolera_TackePristupa l WHERE l.IDKontakta IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvKontakti p WHERE p.IDKontakta = l.IDKontakta))
        PRINT N'FK_tblDorvKontaktiKontrolera_TackePristupa_IDKontakta: links without their tblDorvKontakti row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvKontaktiKontrolera_TackePristupa WITH CHECK ADD CONSTRAINT FK_tblDorvKontaktiKontrolera_TackePristupa_IDKontakta
            FOREIGN KEY (IDKontakta) REFERENCES tblDorvKontakti (IDKontakta) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO
IF OBJECT_ID(N'FK_tblDorvKontaktiKontrolera_TackePristupa_IDTackePristupa') IS NULL
BEGIN
    IF EXISTS (SELECT 1 FROM tblDorvKontaktiKontrolera_TackePristupa l WHERE l.IDTackePristupa IS NOT NULL AND NOT EXISTS (SELECT 1 FROM tblDorvTackePristupa p WHERE p.IDTackePristupa = l.IDTackePristupa))
        PRINT N'FK_tblDorvKontaktiKontrolera_TackePristupa_IDTackePristupa: links without their tblDorvTackePristupa row; the key is not added.';
    ELSE
        ALTER TABLE tblDorvKontaktiKontrolera_TackePristupa WITH CHECK ADD CONSTRAINT FK_tblDorvKontaktiKontrolera_TackePristupa_IDTackePristupa
            FOREIGN KEY (IDTackePristupa) REFERENCES tblDorvTackePristupa (IDTackePristupa) ON DELETE CASCADE ON UPDATE CASCADE;
END
GO

-- ==== end of the foreign keys ====

-- The attendance system's views of media-ID assignments: created where that system has
-- none, otherwise kept (their columns are checked below).
-- Every assignment of a media ID with the period it is valid in: from its own date until
-- the same media ID is assigned again (to anyone), open while it has not been.
IF OBJECT_ID(N'dbo.viewMediaIDHist', N'V') IS NULL
    EXEC sp_executesql N'
CREATE VIEW dbo.viewMediaIDHist (IDZaposlenog, Prezime, Ime, IDSektora, NazivSektora, IDNo, VaziOd, VaziDo, IDNoSaPinKodom) AS
SELECT m.IDZaposlenog, z.Prezime, z.Ime, z.IDSektora, s.NazivSektora, m.IDNo,
       m.DatumDodeljivanja,
       (SELECT MIN(n.DatumDodeljivanja) FROM Zaposleni_IDMemorija n
         WHERE n.IDNo = m.IDNo AND n.DatumDodeljivanja > m.DatumDodeljivanja),
       m.IDNoSaPinKodom
FROM Zaposleni_IDMemorija m
JOIN Zaposleni z ON z.IDZaposlenog = m.IDZaposlenog
LEFT JOIN Sektor s ON s.IDSektora = z.IDSektora;';
GO

IF OBJECT_ID(N'dbo.viewMediaIDActive', N'V') IS NULL
    EXEC sp_executesql N'
CREATE VIEW dbo.viewMediaIDActive (IDNo, IDZaposlenog, Prezime, Ime, IDSektora, NazivSektora, VaziOd, VaziDo, IDNoSaPinKodom) AS
SELECT IDNo, IDZaposlenog, Prezime, Ime, IDSektora, NazivSektora, VaziOd, VaziDo, IDNoSaPinKodom
FROM viewMediaIDHist
WHERE VaziOd <= GETDATE()
  AND (VaziDo IS NULL OR GETDATE() < VaziDo);';
GO

DECLARE @nedostaju NVARCHAR(MAX) = N'';
SELECT @nedostaju = @nedostaju + N' ' + k.Pogled + N'.' + k.Kolona
FROM (VALUES
    (N'viewMediaIDHist', N'IDZaposlenog'), (N'viewMediaIDHist', N'Prezime'), (N'viewMediaIDHist', N'Ime'),
    (N'viewMediaIDHist', N'IDSektora'), (N'viewMediaIDHist', N'NazivSektora'), (N'viewMediaIDHist', N'IDNo'),
    (N'viewMediaIDHist', N'VaziOd'), (N'viewMediaIDHist', N'VaziDo'),
    (N'viewMediaIDActive', N'IDNo'), (N'viewMediaIDActive', N'IDZaposlenog'), (N'viewMediaIDActive', N'Prezime'),
    (N'viewMediaIDActive', N'Ime'), (N'viewMediaIDActive', N'IDNoSaPinKodom')
) AS k (Pogled, Kolona)
WHERE COL_LENGTH(N'dbo.' + k.Pogled, k.Kolona) IS NULL;
IF @nedostaju <> N''
BEGIN
    RAISERROR(N'Pogledima sistema za evidenciju prisustva nedostaju kolone koje Dorvalen koristi:%s.', 16, 1, @nedostaju);
    SET NOEXEC ON;
END
GO

-- The program's views and its procedure, replaced on every run so that a changed
-- definition reaches databases made by an earlier version.

CREATE OR ALTER VIEW dbo.viewDorvKontroleri_tackePristupa (IDKontakta, idkontrolera, RBTouchKontakta, IDTackePristupa, Naziv, Status, Expr1, Expr2, Expr3) AS
SELECT k.IDKontakta, k.idkontrolera, k.RBTouchKontakta, kt.IDTackePristupa, tp.Naziv,
       k.MerodavnaTabela, kt.IDKontakta, kt.IDTackePristupa, tp.IDTackePristupa
FROM tblDorvKontakti k
LEFT JOIN tblDorvKontaktiKontrolera_TackePristupa kt ON kt.IDKontakta = k.IDKontakta
LEFT JOIN tblDorvTackePristupa tp ON tp.IDTackePristupa = kt.IDTackePristupa;
GO

-- The zones each person may enter, directly or through a group, with the access mode of
-- the link the right comes from. Only links whose person, group and zone all exist count:
-- an older database may still hold links of deleted records.
CREATE OR ALTER VIEW dbo.viewDorvPristupOsoba (IDZaposlenog, IDZone, UkljucenIPinKod) AS
SELECT oz.IDZaposlenog, oz.IDZone, oz.UkljucenIPinKod
FROM tblDorvOsobe_Zone oz
JOIN Zaposleni zp ON zp.IDZaposlenog = oz.IDZaposlenog
JOIN tblDorvZone zn ON zn.IDZone = oz.IDZone
UNION
SELECT og.IDZaposlenog, gz.IDZone, gz.UkljucenIPinKod
FROM tblDorvOsobe_Grupe og
JOIN Zaposleni zp ON zp.IDZaposlenog = og.IDZaposlenog
JOIN tblDorvGrupe g ON g.IDGrupe = og.IDGrupe
JOIN tblDorvGrupe_Zone gz ON gz.IDGrupe = g.IDGrupe
JOIN tblDorvZone zn ON zn.IDZone = gz.IDZone;
GO

-- What a controller's memory must hold: for each of its touch contacts, the persons who
-- may enter a zone that the contact's access point opens, with their active media IDs;
-- the plain form for mode 0, the PIN-bearing form for mode 1, both for mode 2. The
-- contact's table is the status. One SELECT (the two forms as a two-row join) rather
-- than a UNION, so a filter on the controller reaches the tables: a UNION would be
-- worked out for every controller on each call.
CREATE OR ALTER VIEW dbo.viewDorvPodaciZaTerminale (idkontrolera, IDNo, status) AS
SELECT DISTINCT k.idkontrolera,
       CASE f.Oblik WHEN 0 THEN a.IDNo ELSE a.IDNoSaPinKodom END,
       k.MerodavnaTabela
FROM tblDorvKontakti k
JOIN tblDorvKontaktiKontrolera_TackePristupa kt ON kt.IDKontakta = k.IDKontakta
JOIN tblDorvTackePristupa tp ON tp.IDTackePristupa = kt.IDTackePristupa
JOIN tblDorvZone_TackePristupa zt ON zt.IDTackePristupa = tp.IDTackePristupa
JOIN viewDorvPristupOsoba p ON p.IDZone = zt.IDZone
JOIN viewMediaIDActive a ON a.IDZaposlenog = p.IDZaposlenog
JOIN (SELECT 0 AS Oblik UNION ALL SELECT 1) f
  ON (f.Oblik = 0 AND p.UkljucenIPinKod IN (0, 2))
  OR (f.Oblik = 1 AND p.UkljucenIPinKod IN (1, 2) AND a.IDNoSaPinKodom IS NOT NULL AND a.IDNoSaPinKodom <> '');
GO

-- The same lists for every controller at once. Worked out per zone, once, however many
-- controllers open it: the media IDs of each zone in the forms its links ask for, and
-- each controller's zones with the table of the contact that opens them. Joined, and
-- grouped by controller, status and IDNo, they give the rows of viewDorvPodaciZaTerminale
-- for all controllers in one statement.
CREATE OR ALTER VIEW dbo.viewDorvMediaIDZone (IDZone, IDNo) AS
SELECT DISTINCT p.IDZone, CASE f.Oblik WHEN 0 THEN a.IDNo ELSE a.IDNoSaPinKodom END
FROM viewDorvPristupOsoba p
JOIN viewMediaIDActive a ON a.IDZaposlenog = p.IDZaposlenog
JOIN (SELECT 0 AS Oblik UNION ALL SELECT 1) f
  ON (f.Oblik = 0 AND p.UkljucenIPinKod IN (0, 2))
  OR (f.Oblik = 1 AND p.UkljucenIPinKod IN (1, 2) AND a.IDNoSaPinKodom IS NOT NULL AND a.IDNoSaPinKodom <> '');
GO

CREATE OR ALTER VIEW dbo.viewDorvZoneKontrolera (idkontrolera, status, IDZone) AS
SELECT DISTINCT k.idkontrolera, k.MerodavnaTabela, zt.IDZone
FROM tblDorvKontakti k
JOIN tblDorvKontaktiKontrolera_TackePristupa kt ON kt.IDKontakta = k.IDKontakta
JOIN tblDorvTackePristupa tp ON tp.IDTackePristupa = kt.IDTackePristupa
JOIN tblDorvZone_TackePristupa zt ON zt.IDTackePristupa = tp.IDTackePristupa;
GO

CREATE OR ALTER PROCEDURE dbo.upispodatakautblDorvPodaciZaTerminale
    @idkontrolera NVARCHAR(10)
AS
BEGIN
    SET NOCOUNT ON;
    SELECT IDNo, status
    FROM viewDorvPodaciZaTerminale
    WHERE idkontrolera = @idkontrolera
    ORDER BY status, IDNo;
    RETURN 0;
END
GO

-- The operators' role: reading and writing the tables the program edits, reading the
-- rest, running the procedure; nothing else.
IF DATABASE_PRINCIPAL_ID(N'DorvalenOperater') IS NULL
    CREATE ROLE DorvalenOperater;
GO

GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.Sektor TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.Zaposleni TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.Zaposleni_IDMemorija TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvGrupe TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvZone TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvOsobe_Grupe TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvOsobe_Zone TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvGrupe_Zone TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvTackePristupa TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvZone_TackePristupa TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvVremenskiIntervali TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvKontroleri TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvKontakti TO DorvalenOperater;
GRANT SELECT, INSERT, UPDATE, DELETE ON dbo.tblDorvKontaktiKontrolera_TackePristupa TO DorvalenOperater;
GRANT SELECT ON dbo.tblDorvVerzijaSeme TO DorvalenOperater;
GRANT SELECT ON dbo.viewMediaIDHist TO DorvalenOperater;
GRANT SELECT ON dbo.viewMediaIDActive TO DorvalenOperater;
GRANT SELECT ON dbo.viewDorvKontroleri_tackePristupa TO DorvalenOperater;
GRANT SELECT ON dbo.viewDorvPristupOsoba TO DorvalenOperater;
GRANT SELECT ON dbo.viewDorvPodaciZaTerminale TO DorvalenOperater;
GRANT SELECT ON dbo.viewDorvMediaIDZone TO DorvalenOperater;
GRANT SELECT ON dbo.viewDorvZoneKontrolera TO DorvalenOperater;
GRANT EXECUTE ON dbo.upispodatakautblDorvPodaciZaTerminale TO DorvalenOperater;
GO

-- Every change an operator makes, with the values before and after it. Written in the
-- transaction of the change itself; the program only ever inserts and reads rows here,
-- and so may the operators: a denial outweighs any wider right the role may be given.
-- The time is the server's clock.
IF OBJECT_ID(N'dbo.tblDorvDnevnikIzmena', N'U') IS NULL
    CREATE TABLE dbo.tblDorvDnevnikIzmena (
        ID       INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
        Vreme    DATETIME2 NOT NULL DEFAULT SYSDATETIME(),
        Racunar  NVARCHAR(100) NULL,
        Korisnik NVARCHAR(100) NULL,
        Tabela   NVARCHAR(50) NULL,
        Kljuc    NVARCHAR(200) NULL,
        Akcija   NVARCHAR(30) NULL,
        Pre      NVARCHAR(MAX) NULL,
        Posle    NVARCHAR(MAX) NULL
    );
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvDnevnikIzmena'), N'ixDnevnikIzmenaVreme', 'IndexID') IS NULL
    CREATE INDEX ixDnevnikIzmenaVreme ON dbo.tblDorvDnevnikIzmena (Vreme);
IF INDEXPROPERTY(OBJECT_ID(N'dbo.tblDorvDnevnikIzmena'), N'ixDnevnikIzmenaKljuc', 'IndexID') IS NULL
    CREATE INDEX ixDnevnikIzmenaKljuc ON dbo.tblDorvDnevnikIzmena (Kljuc);
GO
GRANT SELECT, INSERT ON dbo.tblDorvDnevnikIzmena TO DorvalenOperater;
DENY UPDATE, DELETE ON dbo.tblDorvDnevnikIzmena TO DorvalenOperater;
GO

-- Everything is in place: the database is at this script's version.
IF NOT EXISTS (SELECT 1 FROM dbo.tblDorvVerzijaSeme WHERE Verzija = 2)
    INSERT INTO dbo.tblDorvVerzijaSeme (Verzija, Primenjena) VALUES (2, GETDATE());
GO

SET NOEXEC OFF;
GO
