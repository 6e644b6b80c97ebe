-- Place search: extensions, the private schema of the place tables and the role that calls the
-- procedures. Hosted instances keep extensions in the schema "extensions" and have the role
-- "anon" already; both are made here only when missing.
CREATE SCHEMA IF NOT EXISTS extensions;
CREATE EXTENSION IF NOT EXISTS unaccent WITH SCHEMA extensions;
CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA extensions;
CREATE EXTENSION IF NOT EXISTS cube WITH SCHEMA extensions;
CREATE EXTENSION IF NOT EXISTS earthdistance WITH SCHEMA extensions;

DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'anon') THEN
    CREATE ROLE anon NOLOGIN;
  END IF;
END
$$;

-- Not exposed through the REST front: callers reach the data only through the procedures.
CREATE SCHEMA places;
REVOKE ALL ON SCHEMA places FROM PUBLIC;

CREATE TABLE places.countries (
  country_code text PRIMARY KEY,
  name_en text NOT NULL
);

-- One row a GeoNames place (cities with 500 or more inhabitants).
CREATE TABLE places.places (
  geoname_id bigint PRIMARY KEY,
  name text NOT NULL,
  ascii_name text NOT NULL,
  alternate_names text[] NOT NULL DEFAULT '{}',
  latitude double precision NOT NULL,
  longitude double precision NOT NULL,
  feature_code text NOT NULL DEFAULT '',
  country_code text NOT NULL,
  admin1_code text NOT NULL DEFAULT '',
  population bigint NOT NULL DEFAULT 0,
  timezone text NOT NULL,
  -- Names of the areas between place and country, nearest first; empty while no source of
  -- GeoNames' area names is loaded.
  intermediate_names text[] NOT NULL DEFAULT '{}',
  -- The place as a point of the earth cube (earthdistance), for the nearest-place index.
  earth_pos extensions.cube NOT NULL
);

-- Every distinct searchable form of a place's names: its name, its ASCII name and its alternate
-- names, each folded by places.fold_name; "main" marks the forms of the name and the ASCII name.
-- The population is repeated here so that ranking needs no join.
CREATE TABLE places.place_names (
  folded text NOT NULL,
  geoname_id bigint NOT NULL,
  population bigint NOT NULL,
  main boolean NOT NULL
);

-- The comparable form of a name: lower case, without accents, apostrophes dropped and every run
-- of other punctuation or white space made one space ("Saint-Denis" and "saint denis" meet).
CREATE FUNCTION places.fold_name(name text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
RETURN pg_catalog.btrim(
  pg_catalog.regexp_replace(
    pg_catalog.regexp_replace(
      pg_catalog.lower(extensions.unaccent('extensions.unaccent'::regdictionary, name)),
      '[''’ʼ`]', '', 'g'),
    '[[:space:][:punct:]]+', ' ', 'g'));
