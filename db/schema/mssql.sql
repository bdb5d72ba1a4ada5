-- Dorvalen database, SQL Server form. Run it in the database the program connects to
-- (sqlcmd -d <database> -i mssql.sql). The default collation already compares text
-- without regard to case.

-- Persons, departments and media-ID assignments, shared with the attendance system.

CREATE TABLE Sektor (
    IDSektora        NVARCHAR(10) NOT NULL PRIMARY KEY,
    NazivSektora     NVARCHAR(50) NULL,
    Nadredjeni       NVARCHAR(10) NULL,
    MaticniBrojFirme NVARCHAR(50) NULL,
    SekIzabran       BIT NULL DEFAULT 0
);
GO
CREATE INDEX ixSektorNadredjeni ON Sektor (Nadredjeni);
GO

CREATE TABLE Zaposleni (
    IDZaposlenog NVARCHAR(50) NOT NULL PRIMARY KEY,
    Prezime      NVARCHAR(50) NULL,
    Ime          NVARCHAR(50) NULL,
    IDSektora    NVARCHAR(10) NULL,
    Fotografija  VARBINARY(MAX) NULL,
    PinKod       NVARCHAR(20) NULL
);
GO
CREATE INDEX ixZaposleniIDSektora ON Zaposleni (IDSektora);
GO

CREATE TABLE Zaposleni_IDMemorija (
    IDNo              NVARCHAR(16) NOT NULL,
    IDZaposlenog      NVARCHAR(50) NOT NULL,
    DatumDodeljivanja DATETIME NULL,
    IDNoSaPinKodom    NVARCHAR(16) NULL,
    PRIMARY KEY (IDZaposlenog, IDNo)
);
GO
CREATE INDEX ixZaposleniIDMemorijaIDNo ON Zaposleni_IDMemorija (IDNo);
GO

-- Access control.

CREATE TABLE tblDorvGrupe (
    IDGrupe NVARCHAR(50) NOT NULL PRIMARY KEY,
    Naziv   NVARCHAR(50) NULL
);
GO

CREATE TABLE tblDorvZone (
    IDZone NVARCHAR(10) NOT NULL PRIMARY KEY,
    Naziv  NVARCHAR(50) NULL
);
GO

CREATE TABLE tblDorvOsobe_Grupe (
    ID           INT NOT NULL PRIMARY KEY,
    IDZaposlenog NVARCHAR(50) NULL,
    IDGrupe      NVARCHAR(50) NULL,
    Status       INT NULL
);
GO
CREATE INDEX ixOsobeGrupeIDZaposlenog ON tblDorvOsobe_Grupe (IDZaposlenog);
CREATE INDEX ixOsobeGrupeIDGrupe ON tblDorvOsobe_Grupe (IDGrupe);
GO

CREATE TABLE tblDorvOsobe_Zone (
    ID                    INT NOT NULL PRIMARY KEY,
    IDZaposlenog          NVARCHAR(50) NULL,
    IDZone                NVARCHAR(10) NULL,
    IDVremenskogintervala INT NULL,
    UkljucenIPinKod       INT NULL
);
GO
CREATE INDEX ixOsobeZoneIDZaposlenog ON tblDorvOsobe_Zone (IDZaposlenog);
CREATE INDEX ixOsobeZoneIDZone ON tblDorvOsobe_Zone (IDZone);
GO

CREATE TABLE tblDorvGrupe_Zone (
    ID                    INT NOT NULL PRIMARY KEY,
    IDGrupe               NVARCHAR(50) NULL,
    IDZone                NVARCHAR(10) NULL,
    IDVremenskogintervala INT NULL,
    UkljucenIPinKod       INT NULL
);
GO
CREATE INDEX ixGrupeZoneIDGrupe ON tblDorvGrupe_Zone (IDGrupe);
CREATE INDEX ixGrupeZoneIDZone ON tblDorvGrupe_Zone (IDZone);
GO

CREATE TABLE tblDorvTackePristupa (
    IDTackePristupa NVARCHAR(10) NOT NULL PRIMARY KEY,
    Naziv           NVARCHAR(50) NULL
);
GO

CREATE TABLE tblDorvZone_TackePristupa (
    id              INT NOT NULL PRIMARY KEY,
    IDZone          NVARCHAR(10) NULL,
    IDTackePristupa NVARCHAR(10) NULL,
    Status          INT NULL
);
GO
CREATE INDEX ixZoneTackePristupaIDZone ON tblDorvZone_TackePristupa (IDZone);
CREATE INDEX ixZoneTackePristupaIDTackePristupa ON tblDorvZone_TackePristupa (IDTackePristupa);
GO

CREATE TABLE tblDorvVremenskiIntervali (
    IDIntervala NVARCHAR(10) NOT NULL PRIMARY KEY,
    Od          DATETIME NULL,
    Do          DATETIME NULL,
    OdOffset    INT NULL,
    DoOffset    INT NULL
);
GO

CREATE TABLE tblDorvKontroleri (
    IDKontrolera NVARCHAR(10) NOT NULL PRIMARY KEY,
    Naziv        NVARCHAR(50) NULL,
    Tip          NVARCHAR(50) NULL,
    TipKonekcije NVARCHAR(50) NULL,
    Kompjuter    NVARCHAR(50) NULL,
    ComPort      NVARCHAR(50) NULL
);
GO

CREATE TABLE tblDorvKontakti (
    IDKontakta      INT IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    idkontrolera    NVARCHAR(10) NULL,
    RBTouchKontakta NVARCHAR(10) NULL,
    MerodavnaTabela INT NULL
);
GO
CREATE INDEX ixKontaktiIdkontrolera ON tblDorvKontakti (idkontrolera);
GO

CREATE TABLE tblDorvKontaktiKontrolera_TackePristupa (
    IDKontakta      INT NOT NULL PRIMARY KEY,
    IDTackePristupa NVARCHAR(10) NULL
);
GO
CREATE INDEX ixKontaktiTackePristupaIDTackePristupa ON tblDorvKontaktiKontrolera_TackePristupa (IDTackePristupa);
GO

-- Every assignment of a media ID with the period it is valid in: from its own date until
-- the same media ID is assigned again (to anyone), open while it has not been.
CREATE VIEW viewMediaIDHist (IDZaposlenog, Prezime, Ime, IDSektora, NazivSektora, IDNo, VaziOd, VaziDo, IDNoSaPinKodom) AS
SELECT m.IDZaposlenog, z.Prezime, z.Ime, z.IDSektora, s.NazivSektora, m.IDNo,
       m.DatumDodeljivanja,
       (SELECT MIN(n.DatumDodeljivanja) FROM Zaposleni_IDMemorija n
         WHERE n.IDNo = m.IDNo AND n.DatumDodeljivanja > m.DatumDodeljivanja),
       m.IDNoSaPinKodom
FROM Zaposleni_IDMemorija m
JOIN Zaposleni z ON z.IDZaposlenog = m.IDZaposlenog
LEFT JOIN Sektor s ON s.IDSektora = z.IDSektora;
GO

CREATE VIEW viewMediaIDActive (IDNo, IDZaposlenog, Prezime, Ime, IDSektora, NazivSektora, VaziOd, VaziDo, IDNoSaPinKodom) AS
SELECT IDNo, IDZaposlenog, Prezime, Ime, IDSektora, NazivSektora, VaziOd, VaziDo, IDNoSaPinKodom
FROM viewMediaIDHist
WHERE VaziOd <= GETDATE()
  AND (VaziDo IS NULL OR GETDATE() < VaziDo);
GO

CREATE VIEW viewDorvKontroleri_tackePristupa (IDKontakta, idkontrolera, RBTouchKontakta, IDTackePristupa, Naziv, Status, Expr1, Expr2, Expr3) AS
SELECT k.IDKontakta, k.idkontrolera, k.RBTouchKontakta, kt.IDTackePristupa, tp.Naziv,
       k.MerodavnaTabela, kt.IDKontakta, kt.IDTackePristupa, tp.IDTackePristupa
FROM tblDorvKontakti k
LEFT JOIN tblDorvKontaktiKontrolera_TackePristupa kt ON kt.IDKontakta = k.IDKontakta
LEFT JOIN tblDorvTackePristupa tp ON tp.IDTackePristupa = kt.IDTackePristupa;
GO

-- The zones each person may enter, directly or through a group, with the access mode of
-- the link the right comes from. Only links whose person, group and zone all exist count:
-- an older database may still hold links of deleted records.
CREATE VIEW viewDorvPristupOsoba (IDZaposlenog, IDZone, UkljucenIPinKod) AS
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
CREATE VIEW viewDorvPodaciZaTerminale (idkontrolera, IDNo, status) AS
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
CREATE VIEW viewDorvMediaIDZone (IDZone, IDNo) AS
SELECT DISTINCT p.IDZone, CASE f.Oblik WHEN 0 THEN a.IDNo ELSE a.IDNoSaPinKodom END
FROM viewDorvPristupOsoba p
JOIN viewMediaIDActive a ON a.IDZaposlenog = p.IDZaposlenog
JOIN (SELECT 0 AS Oblik UNION ALL SELECT 1) f
  ON (f.Oblik = 0 AND p.UkljucenIPinKod IN (0, 2))
  OR (f.Oblik = 1 AND p.UkljucenIPinKod IN (1, 2) AND a.IDNoSaPinKodom IS NOT NULL AND a.IDNoSaPinKodom <> '');
GO

CREATE VIEW viewDorvZoneKontrolera (idkontrolera, status, IDZone) AS
SELECT DISTINCT k.idkontrolera, k.MerodavnaTabela, zt.IDZone
FROM tblDorvKontakti k
JOIN tblDorvKontaktiKontrolera_TackePristupa kt ON kt.IDKontakta = k.IDKontakta
JOIN tblDorvTackePristupa tp ON tp.IDTackePristupa = kt.IDTackePristupa
JOIN tblDorvZone_TackePristupa zt ON zt.IDTackePristupa = tp.IDTackePristupa;
GO

CREATE PROCEDURE upispodatakautblDorvPodaciZaTerminale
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
-- What each controller confirmed that it holds, word by word (by the answers to writes and
-- reads), and when: the program writes only what differs from it.
IF OBJECT_ID(N'tblDorvPotvrdjenaSlika') IS NULL
BEGIN
    CREATE TABLE tblDorvPotvrdjenaSlika (
        IDKontrolera NVARCHAR(10) NOT NULL,
        Indeks       INT NOT NULL,
        Rec          INT NOT NULL,
        Potvrdjeno   DATETIME NULL,
        CONSTRAINT PK_tblDorvPotvrdjenaSlika PRIMARY KEY (IDKontrolera, Indeks),
        CONSTRAINT FK_tblDorvPotvrdjenaSlika_IDKontrolera FOREIGN KEY (IDKontrolera)
            REFERENCES tblDorvKontroleri (IDKontrolera) ON DELETE CASCADE ON UPDATE CASCADE
    );
END
GO
